// Checks that a chosen release file belongs to its release, the version label of a
// release, and the safe replacement of small files through a temporary file.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace quodra::update {

struct AppDescriptor;
struct Release;
struct ReleaseAsset;

/// The version in the asset's name and the tag and file parts of its download address
/// must agree with the release.
std::expected<void, std::string> check_release_asset(const AppDescriptor& app, const Release& release,
                                                     const ReleaseAsset& asset);

/// The release's version in its standard form, else its tag as published.
std::string release_version_label(const Release& release);

/// Replaces the file with `bytes` through an exclusively created temporary file in the
/// same folder, flushed to disk before it is moved over the target. On failure the target
/// is as it was and no temporary file is left.
std::expected<void, std::string> write_file_via_tmp(const std::filesystem::path& path, std::string_view bytes);

}  // namespace quodra::update
