// The header variables section: one table of the fields in file order, read into the
// HEADER pairs of DXF (in DXF's own order) and written back from them.
#include "dwg/codec/objects/header_variables.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "base/ascii.h"
#include "dwg/codec/dwg_codec.h"
#include "dwg/codec/objects/block_records.h"
#include "dwg/codec/objects/object_fields.h"
#include "dwg/codec/pair_text.h"

namespace quodra::dwg {

namespace {

using V = DwgFileVersion;

// How a field is stored in the bit streams and what it looks like in DXF. decode_header_variables
// and encode_header_variables both switch on it, so a new kind needs a case in each, and the two
// cases must consume and produce the same bits. Several kinds may share one DXF shape: B, BS, BL
// and RC all become integer pairs and differ only in how the bits are laid out.
enum class K : std::uint8_t {
  B, BS, BL, BD, RC, BLL, T, P3, P2,
  Angle,      // BD radians, DXF degrees
  Time,       // BL day, BL milliseconds: one real
  Cmc,        // colour; code 62 or 70, plus 420 for a true colour
  Name,       // H (hp) to a record that DXF writes by name; `text` is its table
  Arrow,      // H (hp) to an arrow block: its name without the leading '_'
  Handle,     // H kept in HeaderHandles (`member`), or dropped when none
  HandlePair, // H that DXF writes as a handle
  Seed,       // HANDSEED, code 0 in the main stream
  Flags,      // BL of CELWEIGHT, ENDCAPS, JOINSTYLE, LWDISPLAY, XEDIT, EXTNAMES, PSTYLEMODE, OLESTARTUP
  PlotStyle,  // BS CEPSNTYPE, then the CPSNID handle when it is 3
};

// One row of the table. The constructors below fill it by position, so the order of these members
// is part of their meaning: inserting or swapping a member silently shifts the defaults in rows
// written as plain braces, such as {K::B, "REALWORLDSCALE", 290, 1}, where 290 is the code and 1
// the default.
struct Var {
  K kind;
  const char* name = nullptr;  // null: a field DXF does not have; written as `def`
  std::int16_t code = 70;
  // For numbers, flags and colour indexes def is the whole default; for points it is x, with dy
  // and dz as y and z. It is a double for the integer kinds too, and the encoder casts it back.
  // Angles keep it in radians, as the encoder writes it unconverted.
  double def = 0, dy = 0, dz = 0;
  const char* text = "";   // default text or name
  const char* table = "";  // the records a Name or Arrow refers to
  // Which HeaderHandles member a Handle row is read into and written from. When null, the
  // reference is still read, so that the ones after it stay aligned, and is written back as 0.
  std::uint64_t HeaderHandles::*member = nullptr;
  // Used when writing Handle rows; the decoder takes the handle value and does not look at the
  // kind.
  RefKind ref = RefKind::HardPointer;
  // Both ends are inclusive. A row with neither end set is present in all versions from R13 to
  // R2018.
  V from = V::R13, to = V::R2018;
};

// The table and the short constructors it is written with; their namespace keeps the one-
// and two-letter names out of the look-ups of the sources compiled in one batch with this.
namespace header_table {

// The DXF code is fixed at 70 here, so a flag with another code is written in the table as a
// braced row, as CAMERADISPLAY is with 290.
constexpr Var b(const char* n, double d = 0) { return {K::B, n, 70, d}; }
// The default comes before the code so that most rows can leave the code out; a row with another
// code must spell out its default as well.
constexpr Var bs(const char* n, double d = 0, std::int16_t code = 70) { return {K::BS, n, code, d}; }
constexpr Var bl(const char* n, double d = 0, std::int16_t code = 90) { return {K::BL, n, code, d}; }
constexpr Var bd(const char* n, double d = 0) { return {K::BD, n, 40, d}; }
constexpr Var rc(const char* n, double d = 0, std::int16_t code = 280) { return {K::RC, n, code, d}; }
// The three zeros stand for def, dy and dz, and are there only to reach the text member by
// position.
constexpr Var t(const char* n, const char* d = "", std::int16_t code = 1) { return {K::T, n, code, 0, 0, 0, d}; }
constexpr Var p3(const char* n, double x = 0, double y = 0, double z = 0) { return {K::P3, n, 10, x, y, z}; }
constexpr Var p2(const char* n, double x = 0, double y = 0) { return {K::P2, n, 10, x, y}; }
constexpr Var time(const char* n) { return {K::Time, n, 40}; }
constexpr Var cmc(const char* n, double d, std::int16_t code) { return {K::Cmc, n, code, d}; }
// The table name comes second in the call but last in the row, after the default record name. With
// no default name, a variable the DXF header lacks is written as a null reference; with one, such
// as "0" for CLAYER, that record is looked up.
constexpr Var name(const char* n, const char* table, std::int16_t code, const char* d = "") {
  return {K::Name, n, code, 0, 0, 0, d, table};
}
constexpr Var arrow(const char* n) { return {K::Arrow, n, 1, 0, 0, 0, "", "BLOCK_RECORD"}; }
// The row gets no name, so no DXF variable is made from it: these handles travel in HeaderHandles
// alongside the pairs, and the encoder takes them from its handles argument and not from the DXF
// header.
constexpr Var handle(std::uint64_t HeaderHandles::*m, RefKind r = RefKind::HardPointer) {
  Var v{K::Handle};
  v.member = m;
  v.ref = r;
  return v;
}
constexpr Var handle_pair(const char* n, std::int16_t code) { return {K::HandlePair, n, code}; }
// Sets the lower end and leaves the upper one as it was, so since and upto can be nested to give
// the same row as between.
constexpr Var since(V v, Var x) {
  x.from = v;
  return x;
}
constexpr Var upto(V v, Var x) {
  x.to = v;
  return x;
}
// The first and last version that store the field, both included: between(V::R14, V::R2004, ...)
// is present in R14, R2000 and R2004, and absent in R13 and R2007.
constexpr Var between(V a, V z, Var x) {
  x.from = a;
  x.to = z;
  return x;
}

using H = HeaderHandles;
// Short for the reference kind of the control objects and the named objects dictionary, which the
// header owns; the other handle rows keep the default hard pointer.
constexpr RefKind HO = RefKind::HardOwner;

// The fields in file order. Defaults are those of a new drawing in inches.
constexpr Var kVars[] = {
    since(V::R2013, {K::BLL, "REQUIREDVERSIONS", 160}),
    bd(nullptr, 412148564080.0), bd(nullptr, 1.0), bd(nullptr, 1.0), bd(nullptr, 1.0),
    t(nullptr), t(nullptr), t(nullptr), t(nullptr),
    bl(nullptr, 24), bl(nullptr, 0),
    upto(V::R14, bs(nullptr)),
    upto(V::R2000, handle(nullptr)),  // the current viewport entity header
    b("DIMASO", 1), b("DIMSHO", 1), upto(V::R14, b("DIMSAV")),
    b("PLINEGEN"), b("ORTHOMODE"), b("REGENMODE", 1), b("FILLMODE", 1), b("QTEXTMODE"), b("PSLTSCALE", 1),
    b("LIMCHECK"), upto(V::R14, b("BLIPMODE")), since(V::R2004, b(nullptr)), b("USRTIMER", 1), b("SKPOLY"),
    b("ANGDIR"), b("SPLFRAME"), upto(V::R14, b("ATTREQ", 1)), upto(V::R14, b("ATTDIA")), b("MIRRTEXT"),
    b("WORLDVIEW", 1), upto(V::R14, b("WIREFRAME")), b("TILEMODE", 1), b("PLIMCHECK"), b("VISRETAIN", 1),
    upto(V::R14, b("DELOBJ", 1)), b("DISPSILH"), b(nullptr),  // PELLIPSE, which DXF does not carry
    bs("PROXYGRAPHICS", 1), upto(V::R14, bs("DRAGMODE", 2)), bs("TREEDEPTH", 3020), bs("LUNITS", 2),
    bs("LUPREC", 4), bs("AUNITS"), bs("AUPREC"), upto(V::R14, bs("OSMODE")), bs("ATTMODE", 1),
    upto(V::R14, bs("COORDS")), bs("PDMODE"), upto(V::R14, bs("PICKSTYLE")),
    since(V::R2004, bl(nullptr)), since(V::R2004, bl(nullptr)), since(V::R2004, bl(nullptr)),
    bs("USERI1"), bs("USERI2"), bs("USERI3"), bs("USERI4"), bs("USERI5"), bs("SPLINESEGS", 8), bs("SURFU", 6),
    bs("SURFV", 6), bs("SURFTYPE", 6), bs("SURFTAB1", 6), bs("SURFTAB2", 6), bs("SPLINETYPE", 6),
    bs("SHADEDGE", 3), bs("SHADEDIF", 70), bs("UNITMODE"), bs("MAXACTVP", 64), bs("ISOLINES", 4),
    bs("CMLJUST"), bs("TEXTQLTY", 50),
    bd("LTSCALE", 1), bd("TEXTSIZE", 0.2), bd("TRACEWID", 0.05), bd("SKETCHINC", 0.1), bd("FILLETRAD"),
    bd("THICKNESS"), {K::Angle, "ANGBASE", 50}, bd("PDSIZE"), bd("PLINEWID"), bd("USERR1"), bd("USERR2"),
    bd("USERR3"), bd("USERR4"), bd("USERR5"), bd("CHAMFERA"), bd("CHAMFERB"), bd("CHAMFERC"), bd("CHAMFERD"),
    bd("FACETRES", 0.5), bd("CMLSCALE", 1), bd("CELTSCALE", 1),
    t("MENU", "acad"),  // kept in 2007 and later files too, as their samples show
    // Creation and update times are kept in universal time; the local ones of DXF are
    // given the same values, as the file holds no time zone.
    time("TDUCREATE"), time("TDUUPDATE"),
    since(V::R2004, bl(nullptr)), since(V::R2004, bl(nullptr)), since(V::R2004, bl(nullptr)),
    time("TDINDWG"), time("TDUSRTIMER"),
    cmc("CECOLOR", 256, 62),
    {K::Seed, "HANDSEED", 5},
    name("CLAYER", "LAYER", 8, "0"), name("TEXTSTYLE", "STYLE", 7, "Standard"),
    name("CELTYPE", "LTYPE", 6, "ByLayer"),
    since(V::R2007, handle_pair("CMATERIAL", 347)),
    name("DIMSTYLE", "DIMSTYLE", 2, "Standard"), name("CMLSTYLE", "MLINESTYLE", 2, "Standard"),
    since(V::R2000, bd("PSVPSCALE")),
    p3("PINSBASE"), p3("PEXTMIN", 1e20, 1e20, 1e20), p3("PEXTMAX", -1e20, -1e20, -1e20), p2("PLIMMIN"),
    p2("PLIMMAX", 12, 9), bd("PELEVATION"), p3("PUCSORG"), p3("PUCSXDIR", 1, 0, 0), p3("PUCSYDIR", 0, 1, 0),
    name("PUCSNAME", "UCS", 2), since(V::R2000, name("PUCSORTHOREF", "UCS", 2)),
    since(V::R2000, bs("PUCSORTHOVIEW")), since(V::R2000, name("PUCSBASE", "UCS", 2)),
    since(V::R2000, p3("PUCSORGTOP")), since(V::R2000, p3("PUCSORGBOTTOM")), since(V::R2000, p3("PUCSORGLEFT")),
    since(V::R2000, p3("PUCSORGRIGHT")), since(V::R2000, p3("PUCSORGFRONT")), since(V::R2000, p3("PUCSORGBACK")),
    p3("INSBASE"), p3("EXTMIN", 1e20, 1e20, 1e20), p3("EXTMAX", -1e20, -1e20, -1e20), p2("LIMMIN"),
    p2("LIMMAX", 12, 9), bd("ELEVATION"), p3("UCSORG"), p3("UCSXDIR", 1, 0, 0), p3("UCSYDIR", 0, 1, 0),
    name("UCSNAME", "UCS", 2), since(V::R2000, name("UCSORTHOREF", "UCS", 2)),
    since(V::R2000, bs("UCSORTHOVIEW")), since(V::R2000, name("UCSBASE", "UCS", 2)),
    since(V::R2000, p3("UCSORGTOP")), since(V::R2000, p3("UCSORGBOTTOM")), since(V::R2000, p3("UCSORGLEFT")),
    since(V::R2000, p3("UCSORGRIGHT")), since(V::R2000, p3("UCSORGFRONT")), since(V::R2000, p3("UCSORGBACK")),
    since(V::R2000, t("DIMPOST")), since(V::R2000, t("DIMAPOST")),
    // Files before 2000 keep these flags in a block of their own.
    upto(V::R14, b("DIMTOL")), upto(V::R14, b("DIMLIM")), upto(V::R14, b("DIMTIH", 1)), upto(V::R14, b("DIMTOH", 1)),
    upto(V::R14, b("DIMSE1")), upto(V::R14, b("DIMSE2")), upto(V::R14, b("DIMALT")), upto(V::R14, b("DIMTOFL")),
    upto(V::R14, b("DIMSAH")), upto(V::R14, b("DIMTIX")), upto(V::R14, b("DIMSOXD")),
    upto(V::R14, rc("DIMALTD", 2, 70)), upto(V::R14, rc("DIMZIN", 0, 70)), upto(V::R14, b("DIMSD1")),
    upto(V::R14, b("DIMSD2")), upto(V::R14, rc("DIMTOLJ", 1, 70)), upto(V::R14, rc("DIMJUST", 0, 70)),
    upto(V::R14, rc("DIMFIT", 3, 70)), upto(V::R14, b("DIMUPT")), upto(V::R14, rc("DIMTZIN", 0, 70)),
    upto(V::R14, rc("DIMALTZ", 0, 70)), upto(V::R14, rc("DIMALTTZ", 0, 70)), upto(V::R14, rc("DIMTAD", 0, 70)),
    upto(V::R14, bs("DIMUNIT", 2)), upto(V::R14, bs("DIMAUNIT")), upto(V::R14, bs("DIMDEC", 4)),
    upto(V::R14, bs("DIMTDEC", 4)), upto(V::R14, bs("DIMALTU", 2)), upto(V::R14, bs("DIMALTTD", 2)),
    upto(V::R14, name("DIMTXSTY", "STYLE", 7, "Standard")),
    bd("DIMSCALE", 1), bd("DIMASZ", 0.18), bd("DIMEXO", 0.0625), bd("DIMDLI", 0.38), bd("DIMEXE", 0.18),
    bd("DIMRND"), bd("DIMDLE"), bd("DIMTP"), bd("DIMTM"),
    since(V::R2007, bd("DIMFXL", 1)), since(V::R2007, bd("DIMJOGANG", 0.7853981633974483)),
    since(V::R2007, bs("DIMTFILL")), since(V::R2007, cmc("DIMTFILLCLR", 0, 70)),
    since(V::R2000, b("DIMTOL")), since(V::R2000, b("DIMLIM")), since(V::R2000, b("DIMTIH", 1)),
    since(V::R2000, b("DIMTOH", 1)), since(V::R2000, b("DIMSE1")), since(V::R2000, b("DIMSE2")),
    since(V::R2000, bs("DIMTAD")), since(V::R2000, bs("DIMZIN")), since(V::R2000, bs("DIMAZIN")),
    since(V::R2007, bs("DIMARCSYM")),
    bd("DIMTXT", 0.18), bd("DIMCEN", 0.09), bd("DIMTSZ"), bd("DIMALTF", 25.4), bd("DIMLFAC", 1), bd("DIMTVP"),
    bd("DIMTFAC", 1), bd("DIMGAP", 0.09),
    upto(V::R14, t("DIMPOST")), upto(V::R14, t("DIMAPOST")), upto(V::R14, t("DIMBLK")), upto(V::R14, t("DIMBLK1")),
    upto(V::R14, t("DIMBLK2")),
    since(V::R2000, bd("DIMALTRND")), since(V::R2000, b("DIMALT")), since(V::R2000, bs("DIMALTD", 2)),
    since(V::R2000, b("DIMTOFL")), since(V::R2000, b("DIMSAH")), since(V::R2000, b("DIMTIX")),
    since(V::R2000, b("DIMSOXD")),
    cmc("DIMCLRD", 0, 70), cmc("DIMCLRE", 0, 70), cmc("DIMCLRT", 0, 70),
    since(V::R2000, bs("DIMADEC")), since(V::R2000, bs("DIMDEC", 4)), since(V::R2000, bs("DIMTDEC", 4)),
    since(V::R2000, bs("DIMALTU", 2)), since(V::R2000, bs("DIMALTTD", 2)), since(V::R2000, bs("DIMAUNIT")),
    since(V::R2000, bs("DIMFRAC")), since(V::R2000, bs("DIMLUNIT", 2)), since(V::R2000, bs("DIMDSEP", 46)),
    since(V::R2000, bs("DIMTMOVE")), since(V::R2000, bs("DIMJUST")), since(V::R2000, b("DIMSD1")),
    since(V::R2000, b("DIMSD2")), since(V::R2000, bs("DIMTOLJ", 1)), since(V::R2000, bs("DIMTZIN")),
    since(V::R2000, bs("DIMALTZ")), since(V::R2000, bs("DIMALTTZ")), since(V::R2000, b("DIMUPT")),
    since(V::R2000, bs("DIMATFIT", 3)),
    since(V::R2007, b("DIMFXLON")), since(V::R2010, b("DIMTXTDIRECTION")), since(V::R2010, bd("DIMALTMZF", 100)),
    since(V::R2010, t("DIMALTMZS")), since(V::R2010, bd("DIMMZF", 100)), since(V::R2010, t("DIMMZS")),
    since(V::R2000, name("DIMTXSTY", "STYLE", 7, "Standard")), since(V::R2000, arrow("DIMLDRBLK")),
    since(V::R2000, arrow("DIMBLK")), since(V::R2000, arrow("DIMBLK1")), since(V::R2000, arrow("DIMBLK2")),
    since(V::R2007, name("DIMLTYPE", "LTYPE", 6)), since(V::R2007, name("DIMLTEX1", "LTYPE", 6)),
    since(V::R2007, name("DIMLTEX2", "LTYPE", 6)),
    since(V::R2000, bs("DIMLWD", -2)), since(V::R2000, bs("DIMLWE", -2)),
    handle(&H::block_control, HO), handle(&H::layer_control, HO), handle(&H::style_control, HO),
    handle(&H::ltype_control, HO), handle(&H::view_control, HO), handle(&H::ucs_control, HO),
    handle(&H::vport_control, HO), handle(&H::appid_control, HO), handle(&H::dimstyle_control, HO),
    upto(V::R2000, handle(&H::vx_control, HO)),
    handle(&H::group_dictionary), handle(&H::mlinestyle_dictionary), handle(&H::named_objects, HO),
    since(V::R2000, bs("TSTACKALIGN", 1)), since(V::R2000, bs("TSTACKSIZE", 70)),
    since(V::R2000, t("HYPERLINKBASE")), since(V::R2000, t("STYLESHEET")),
    since(V::R2000, handle(&H::layout_dictionary)), since(V::R2000, handle(&H::plotsettings_dictionary)),
    since(V::R2000, handle(&H::plotstylename_dictionary)),
    since(V::R2004, handle(&H::material_dictionary)), since(V::R2004, handle(&H::color_dictionary)),
    since(V::R2007, handle(&H::visualstyle_dictionary)), since(V::R2013, handle(nullptr)),
    since(V::R2000, {K::Flags}),
    since(V::R2000, bs("INSUNITS", 1)), since(V::R2000, {K::PlotStyle, "CEPSNTYPE", 380}),
    since(V::R2000, t("FINGERPRINTGUID", "", 2)), since(V::R2000, t("VERSIONGUID", "", 2)),
    since(V::R2004, rc("SORTENTS", 127)), since(V::R2004, rc("INDEXCTL")), since(V::R2004, rc("HIDETEXT", 1)),
    // The clip frame takes three values (0, 1, 2): DXF's yes-or-no code would read 2 as 1.
    since(V::R2004, rc("XCLIPFRAME", 0)), since(V::R2004, rc("DIMASSOC", 2)), since(V::R2004, rc("HALOGAP")),
    since(V::R2004, bs("OBSCOLOR", 257)), since(V::R2004, bs("INTERSECTIONCOLOR", 257)),
    since(V::R2004, rc("OBSLTYPE")), since(V::R2004, rc("INTERSECTIONDISPLAY")), since(V::R2004, t("PROJECTNAME")),
    handle(&H::paper_space), handle(&H::model_space), handle(&H::ltype_bylayer), handle(&H::ltype_byblock),
    handle(&H::ltype_continuous),
    since(V::R2007, {K::B, "CAMERADISPLAY", 290}), since(V::R2007, bl(nullptr)), since(V::R2007, bl(nullptr)),
    since(V::R2007, bd(nullptr)), since(V::R2007, bd("STEPSPERSEC", 2)), since(V::R2007, bd("STEPSIZE", 6)),
    since(V::R2007, bd("3DDWFPREC", 2)), since(V::R2007, bd("LENSLENGTH", 50)), since(V::R2007, bd("CAMERAHEIGHT")),
    since(V::R2007, rc("SOLIDHIST")), since(V::R2007, rc("SHOWHIST", 1)), since(V::R2007, bd("PSOLWIDTH", 0.25)),
    since(V::R2007, bd("PSOLHEIGHT", 4)), since(V::R2007, bd("LOFTANG1", 1.5707963267948966)),
    since(V::R2007, bd("LOFTANG2", 1.5707963267948966)), since(V::R2007, bd("LOFTMAG1")),
    since(V::R2007, bd("LOFTMAG2")), since(V::R2007, bs("LOFTPARAM", 7)), since(V::R2007, rc("LOFTNORMALS", 1)),
    since(V::R2007, bd("LATITUDE", 37.795)), since(V::R2007, bd("LONGITUDE", -122.394)),
    since(V::R2007, bd("NORTHDIRECTION")), since(V::R2007, bl("TIMEZONE", -8000, 70)),
    since(V::R2007, rc("LIGHTGLYPHDISPLAY", 1)), since(V::R2007, rc("TILEMODELIGHTSYNCH", 1)),
    since(V::R2007, rc("DWFFRAME", 2)), since(V::R2007, rc("DGNFRAME")),
    since(V::R2007, {K::B, "REALWORLDSCALE", 290, 1}),
    since(V::R2007, cmc("INTERFERECOLOR", 1, 62)), since(V::R2007, handle_pair("INTERFEREOBJVS", 345)),
    since(V::R2007, handle_pair("INTERFEREVPVS", 346)), since(V::R2007, handle_pair("DRAGVS", 349)),
    since(V::R2007, rc("CSHADOW")), since(V::R2007, bd("SHADOWPLANELOCATION")),
    // Four shorts that files from 2007 on no longer carry: their main data ends before.
    between(V::R14, V::R2004, bs(nullptr)), between(V::R14, V::R2004, bs(nullptr)),
    between(V::R14, V::R2004, bs(nullptr)), between(V::R14, V::R2004, bs(nullptr)),
};

}  // namespace header_table

// The order of variables in a DXF HEADER section; the others follow in file order.
constexpr const char* kDxfOrder[] = {
    "ACADVER", "ACADMAINTVER", "DWGCODEPAGE", "REQUIREDVERSIONS", "INSBASE", "EXTMIN", "EXTMAX", "LIMMIN",
    "LIMMAX", "ORTHOMODE", "REGENMODE", "FILLMODE", "QTEXTMODE", "MIRRTEXT", "LTSCALE", "ATTMODE", "TEXTSIZE",
    "TRACEWID", "TEXTSTYLE", "CLAYER", "CELTYPE", "CECOLOR", "CELTSCALE", "DISPSILH", "DIMSCALE", "DIMASZ",
    "DIMEXO", "DIMDLI", "DIMRND", "DIMDLE", "DIMEXE", "DIMTP", "DIMTM", "DIMTXT", "DIMCEN", "DIMTSZ", "DIMTOL",
    "DIMLIM", "DIMTIH", "DIMTOH", "DIMSE1", "DIMSE2", "DIMTAD", "DIMZIN", "DIMBLK", "DIMASO", "DIMSHO",
    "DIMPOST", "DIMAPOST", "DIMALT", "DIMALTD", "DIMALTF", "DIMLFAC", "DIMTOFL", "DIMTVP", "DIMTIX", "DIMSOXD",
    "DIMSAH", "DIMBLK1", "DIMBLK2", "DIMSTYLE", "DIMCLRD", "DIMCLRE", "DIMCLRT", "DIMTFAC", "DIMGAP",
    "DIMJUST", "DIMSD1", "DIMSD2", "DIMTOLJ", "DIMTZIN", "DIMALTZ", "DIMALTTZ", "DIMUPT", "DIMDEC", "DIMTDEC",
    "DIMALTU", "DIMALTTD", "DIMTXSTY", "DIMAUNIT", "DIMADEC", "DIMALTRND", "DIMAZIN", "DIMDSEP", "DIMATFIT",
    "DIMFRAC", "DIMLDRBLK", "DIMLUNIT", "DIMLWD", "DIMLWE", "DIMTMOVE", "DIMFXL", "DIMFXLON", "DIMJOGANG",
    "DIMTFILL", "DIMTFILLCLR", "DIMARCSYM", "DIMLTYPE", "DIMLTEX1", "DIMLTEX2", "DIMTXTDIRECTION", "LUNITS",
    "LUPREC", "SKETCHINC", "FILLETRAD", "AUNITS", "AUPREC", "MENU", "ELEVATION", "PELEVATION", "THICKNESS",
    "LIMCHECK", "CHAMFERA", "CHAMFERB", "CHAMFERC", "CHAMFERD", "SKPOLY", "TDCREATE", "TDUCREATE", "TDUPDATE", "TDUUPDATE", "TDINDWG",
    "TDUSRTIMER", "USRTIMER", "ANGBASE", "ANGDIR", "PDMODE", "PDSIZE", "PLINEWID", "SPLFRAME", "SPLINETYPE",
    "SPLINESEGS", "HANDSEED", "SURFTAB1", "SURFTAB2", "SURFTYPE", "SURFU", "SURFV", "UCSBASE", "UCSNAME",
    "UCSORG", "UCSXDIR", "UCSYDIR", "UCSORTHOREF", "UCSORTHOVIEW", "UCSORGTOP", "UCSORGBOTTOM", "UCSORGLEFT",
    "UCSORGRIGHT", "UCSORGFRONT", "UCSORGBACK", "PUCSBASE", "PUCSNAME", "PUCSORG", "PUCSXDIR", "PUCSYDIR",
    "PUCSORTHOREF", "PUCSORTHOVIEW", "PUCSORGTOP", "PUCSORGBOTTOM", "PUCSORGLEFT", "PUCSORGRIGHT",
    "PUCSORGFRONT", "PUCSORGBACK", "USERI1", "USERI2", "USERI3", "USERI4", "USERI5", "USERR1", "USERR2",
    "USERR3", "USERR4", "USERR5", "WORLDVIEW", "SHADEDGE", "SHADEDIF", "TILEMODE", "MAXACTVP", "PINSBASE",
    "PLIMCHECK", "PEXTMIN", "PEXTMAX", "PLIMMIN", "PLIMMAX", "UNITMODE", "VISRETAIN", "PLINEGEN", "PSLTSCALE",
    "TREEDEPTH", "CMLSTYLE", "CMLJUST", "CMLSCALE", "PROXYGRAPHICS", "MEASUREMENT", "CELWEIGHT", "ENDCAPS",
    "JOINSTYLE", "LWDISPLAY", "INSUNITS", "HYPERLINKBASE", "STYLESHEET", "XEDIT", "CEPSNTYPE", "CEPSNID",
    "PSTYLEMODE", "FINGERPRINTGUID", "VERSIONGUID", "EXTNAMES", "PSVPSCALE", "OLESTARTUP", "SORTENTS",
    "INDEXCTL", "HIDETEXT", "XCLIPFRAME", "HALOGAP", "OBSCOLOR", "OBSLTYPE", "INTERSECTIONDISPLAY",
    "INTERSECTIONCOLOR", "DIMASSOC", "PROJECTNAME",
};

// Relies on DwgFileVersion being declared in ascending order. A variable that moved within the
// file has two rows with ranges that do not meet: DIMTAD is an RC up to R14 and a BS from R2000
// on, so one version never reads it twice.
bool present(const Var& v, V version) { return version >= v.from && version <= v.to; }

// The sort key of a variable: its position in kDxfOrder, or the length of that list for a name it
// lacks. Such names all share one rank, which puts them after the listed ones; CMATERIAL is one of
// them.
std::size_t dxf_rank(std::string_view name) {
  // Built at the first call and kept. The keys are views of string literals, which live as long as
  // the program, so the map may hold them without copies.
  static const std::unordered_map<std::string_view, std::size_t> ranks = [] {
    std::unordered_map<std::string_view, std::size_t> m;
    for (std::size_t i = 0; i < std::size(kDxfOrder); ++i) m.emplace(kDxfOrder[i], i);
    return m;
  }();
  auto it = ranks.find(name);
  return it == ranks.end() ? std::size(kDxfOrder) : it->second;
}

// One decoded variable before the variables are put in DXF order.
struct Decoded {
  // Without the leading '$', which is added when the pairs are written out. An empty name marks a
  // field that was read but has no DXF variable.
  std::string name;
  std::vector<dxf::DxfPair> values;
  // SIZE_MAX means that no value refers to a record. The index counts within values; it becomes an
  // index into the full pair list once the variables are sorted, as positions are not known before
  // that.
  std::size_t ref_value = SIZE_MAX;  // index in values of a name reference
  std::uint64_t ref_handle = 0;
  bool arrow = false;
};

// Splits one packed BL into eight variables. With f = 0xA20, bit 0x20 gives ENDCAPS 1, the clear
// 0x180 bits give JOINSTYLE 0, the set 0x200 gives LWDISPLAY 0, the clear 0x400 gives XEDIT 1 and
// the set 0x800 gives EXTNAMES 1. The Flags case of the encoder packs the same layout, so the
// masks must change in both places together.
void decode_flags(std::int32_t f, std::vector<Decoded>& out) {
  auto add = [&](const char* n, dxf::DxfPair p) { out.push_back({n, {p}}); };
  // The low five bits are an index into the list of line weights, not the weight itself;
  // lineweight_value turns it into the value DXF uses, and the encoder goes back with
  // lineweight_index.
  add("CELWEIGHT", dxf::DxfPair::integer(370, obj::lineweight_value(unsigned(f & 0x1F))));
  add("ENDCAPS", dxf::DxfPair::integer(280, (f & 0x60) >> 5));
  add("JOINSTYLE", dxf::DxfPair::integer(280, (f & 0x180) >> 7));
  // This bit and the next are stored inverted: a set bit means off, so the pair holds 0 when it is
  // set.
  add("LWDISPLAY", dxf::DxfPair::integer(290, (f & 0x200) ? 0 : 1));
  add("XEDIT", dxf::DxfPair::integer(290, (f & 0x400) ? 0 : 1));
  add("EXTNAMES", dxf::DxfPair::integer(290, (f & 0x800) ? 1 : 0));
  add("PSTYLEMODE", dxf::DxfPair::integer(290, (f & 0x2000) ? 1 : 0));
  add("OLESTARTUP", dxf::DxfPair::integer(290, (f & 0x4000) ? 1 : 0));
}

}  // namespace

// Walks the table once in file order, collecting named values, then sorts them into DXF order.
// Record names are not looked up here: their pairs hold raw handles and are listed in name_refs
// until resolve_header_names replaces them. The result is ctx.ok() after the whole walk, so out
// has been filled even when false is returned.
bool decode_header_variables(DecodeContext& ctx, DecodedHeader& out, std::optional<std::int16_t> measurement) {
  BitReader& d = *ctx.data;
  std::vector<Decoded> vars;
  // These three come from the document and not from the header section, so they are left out when
  // there is no document. Their place here does not matter, as the sort below puts them first.
  if (ctx.document) {
    vars.push_back({"ACADVER", {dxf::DxfPair::text(1, version_magic(ctx.document->version))}});
    vars.push_back({"ACADMAINTVER", {dxf::DxfPair::integer(70, ctx.document->maintenance)}});
    vars.push_back({"DWGCODEPAGE", {dxf::DxfPair::text(3, code_page_name(ctx.document->code_page))}});
  }
  // Not a field of the table either: the caller passes it in, and without a value the variable is
  // left out.
  if (measurement) vars.push_back({"MEASUREMENT", {dxf::DxfPair::integer(70, *measurement)}});
  // The stream carries no field names or lengths, so a field's place is known only from the fields
  // before it. Each row present in this version must be read even when its value is then dropped;
  // one row too many or too few shifts everything after it.
  for (const Var& v : header_table::kVars) {
    if (!present(v, ctx.version)) continue;
    Decoded x;
    if (v.name) x.name = v.name;
    auto& o = x.values;
    switch (v.kind) {
      case K::B: o.push_back(dxf::DxfPair::integer(v.code, d.b() ? 1 : 0)); break;
      case K::BS: o.push_back(dxf::DxfPair::integer(v.code, d.bs())); break;
      case K::BL: o.push_back(dxf::DxfPair::integer(v.code, d.bl())); break;
      case K::RC: o.push_back(dxf::DxfPair::integer(v.code, d.rc())); break;
      case K::BLL: o.push_back(dxf::DxfPair::integer(v.code, std::int64_t(d.bll()))); break;
      case K::BD: o.push_back(dxf::DxfPair::real(v.code, d.bd())); break;
      // The stored angle is in radians and DXF wants degrees, so a quarter turn stored as
      // 1.5707963 becomes 90. The encoder divides by kRadToDeg to return.
      case K::Angle: o.push_back(dxf::DxfPair::real(v.code, obj::to_degrees(d.bd()))); break;
      case K::T: o.push_back(dxf::DxfPair::text(v.code, ctx.text())); break;
      case K::P3: obj::push_point(o, 10, d.point3bd()); break;
      case K::P2: obj::push_point(o, 10, d.point2rd(), false); break;
      case K::Time: {
        std::int32_t day = d.bl();
        std::int32_t ms = d.bl();
        o.push_back(dxf::DxfPair::real(v.code, obj::julian_real(day, ms)));
        // The local time variable gets a copy of the same pair, made before x itself is moved into
        // vars at the end of the loop. The encoder reads these copies only when the universal time
        // variable is missing.
        if (x.name == "TDUCREATE") vars.push_back({"TDCREATE", o});
        if (x.name == "TDUUPDATE") vars.push_back({"TDUPDATE", o});
        break;
      }
      case K::Cmc: {
        DwgColor c = d.cmc(ctx.r2004_plus(), ctx.r2007_plus());
        o.push_back(dxf::DxfPair::integer(v.code, obj::color_index(c)));
        // color_rgb gives a negative number when the colour has no true colour value, and then the
        // 420 pair is left out and the index stands alone.
        if (std::int64_t rgb = obj::color_rgb(c); rgb >= 0) o.push_back(dxf::DxfPair::integer(420, rgb));
        break;
      }
      case K::Name:
      case K::Arrow: {
        std::uint64_t h = ctx.ref();
        // A null reference becomes an empty text at once and gets no entry in name_refs, since
        // there is no record to look up.
        if (h == 0) {
          o.push_back(dxf::DxfPair::text(v.code, ""));
        } else {
          x.ref_value = 0;
          x.ref_handle = h;
          x.arrow = v.kind == K::Arrow;
          // A placeholder: the handle as an integer keeps the pair's place and code until
          // resolve_header_names swaps in the name. Pairs used before that step hold a number
          // where DXF expects a name.
          o.push_back(dxf::DxfPair::integer(v.code, std::int64_t(h)));
        }
        break;
      }
      case K::Handle: {
        // Read before member is tested, because the reference takes up room in the stream whether
        // or not it is kept.
        std::uint64_t h = ctx.ref();
        if (v.member) out.handles.*v.member = h;
        break;
      }
      case K::HandlePair: o.push_back(handle_pair(v.code, ctx.ref())); break;
      case K::Seed: {
        // Read straight from the main stream and not through ctx.ref(), matching the w.h call in
        // the encoder. The value is kept both as a handle and as a pair, so it reaches the encoder
        // by either way.
        std::uint64_t h = d.h().value;
        out.handles.handseed = h;
        o.push_back(handle_pair(5, h));
        break;
      }
      // The flags go into vars directly as eight variables. x keeps its empty name and is dropped
      // at the end of the loop.
      case K::Flags: decode_flags(d.bl(), vars); break;
      case K::PlotStyle: {
        std::int16_t type = d.bs();
        o.push_back(dxf::DxfPair::integer(380, type));
        // The handle follows only for type 3; reading one for another type would take the
        // reference that belongs to a later field. x is moved into vars here, so the continue is
        // needed to skip the shared push below, which would look at a moved-from value.
        if (type == 3) {
          vars.push_back(std::move(x));
          vars.push_back({"CEPSNID", {handle_pair(390, ctx.ref())}});
          continue;
        }
        break;
      }
    }
    // Drops nameless fields and the Handle rows, which leave no pair. They are not carried into
    // DXF, so the encoder later writes the nameless ones as their table defaults and not as the
    // values read here.
    if (!x.name.empty() && !x.values.empty()) vars.push_back(std::move(x));
  }
  // Stability matters: the variables missing from kDxfOrder compare equal, and a stable sort
  // leaves them in file order behind the listed ones.
  std::stable_sort(vars.begin(), vars.end(),
                   [](const Decoded& a, const Decoded& b) { return dxf_rank(a.name) < dxf_rank(b.name); });
  // Must come after the loop, as the paper space handle is among the last references of the table
  // and is not known earlier.
  obj::start_block_naming(ctx.document, out.handles.paper_space);
  // The pair and reference lists are replaced, but out.handles is not reset: a member whose row is
  // absent in this version, such as vx_control after R2000, keeps what the caller had in it.
  out.pairs.clear();
  out.name_refs.clear();
  for (const Decoded& x : vars) {
    out.pairs.push_back(dxf::DxfPair::text(9, "$" + x.name));
    // Taken after the name pair is pushed and before the values are, so size() is the index of the
    // first value. If eight pairs are there already, "$CLAYER" goes to index 8, size() is 9, and
    // the reference points at pair 9, the layer's value.
    if (x.ref_value != SIZE_MAX) out.name_refs.push_back({out.pairs.size() + x.ref_value, x.ref_handle, x.arrow});
    out.pairs.insert(out.pairs.end(), x.values.begin(), x.values.end());
  }
  return ctx.ok();
}

// The second half of decoding, for when the document's objects can be looked up by handle. Each
// placeholder keeps its group code and gets the record's name as text; a handle with no object
// gives an empty text. The list is cleared at the end, so a second call changes nothing.
void resolve_header_names(DecodedHeader& header, const DwgDocument& doc) {
  for (const HeaderNameRef& r : header.name_refs) {
    // Guards against pairs having been removed since decoding. Pairs inserted or reordered in
    // between are not noticed, so the list must stay as it was until this has run.
    if (r.pair >= header.pairs.size()) continue;
    std::string_view n;
    if (const DwgObject* o = doc.object(r.handle)) n = record_name(*o);
    // An arrow block named "_DOT" is given as "DOT"; a user's own block without the underscore
    // keeps its name. The encoder tries the underscore form first to undo this.
    if (r.arrow_block && n.starts_with('_')) n.remove_prefix(1);
    header.pairs[r.pair] = dxf::DxfPair::text(header.pairs[r.pair].code, n);
  }
  header.name_refs.clear();
}

namespace {

// The value pairs of each variable, by upper-case name without the '$'.
class HeaderValues {
 public:
  // Records for each variable the range of pairs between its name and the next code 9. For
  // $EXTMIN, 10, 20, 30, $EXTMAX the values of EXTMIN are the range [1, 4). Pairs ahead of the
  // first name are skipped. The object keeps a span and not a copy, so the caller's pairs must
  // outlive it.
  explicit HeaderValues(std::span<const dxf::DxfPair> pairs) : pairs_(pairs) {
    std::size_t i = 0;
    while (i < pairs.size()) {
      if (pairs[i].code != 9) {
        ++i;
        continue;
      }
      std::string n = base::ascii_to_upper(base::trim_ascii(pair_text_view(pairs[i])));
      if (n.starts_with('$')) n.erase(0, 1);
      std::size_t start = ++i;
      while (i < pairs.size() && pairs[i].code != 9) ++i;
      vars_.emplace(std::move(n), std::pair{start, i});  // the first of a repeated name wins
    }
  }
  // Returns an empty span both for a missing variable and for one whose name is followed directly
  // by another name, so the two get the same default. Names were put in upper case when stored but
  // the argument is not, so callers must pass upper case.
  std::span<const dxf::DxfPair> get(std::string_view name) const {
    auto it = vars_.find(std::string(name));
    if (it == vars_.end()) return {};
    return pairs_.subspan(it->second.first, it->second.second - it->second.first);
  }
  const dxf::DxfPair* first(std::string_view name) const {
    auto s = get(name);
    return s.empty() ? nullptr : &s.front();
  }
  const dxf::DxfPair* code(std::string_view name, std::int32_t c) const {
    for (const auto& p : get(name))
      if (p.code == c) return &p;
    return nullptr;
  }
  // Looks at the first value whatever its group code, so a header that uses an unusual code for a
  // variable is still understood.
  std::int64_t integer(std::string_view name, std::int64_t fallback) const {
    const auto* p = first(name);
    return p ? dxf::pair_value_as_int(*p) : fallback;
  }
  double real(std::string_view name, double fallback) const {
    const auto* p = first(name);
    return p ? dxf::pair_value_as_real(*p) : fallback;
  }
  // String and raw values are returned as they stand; a value held as a number is formatted
  // instead, so a layer name that arrived as the integer 12 can still be looked up as text. An
  // empty string that is present is returned as empty and does not bring in the fallback.
  std::string text(std::string_view name, std::string_view fallback) const {
    const auto* p = first(name);
    if (!p) return std::string(fallback);
    if (std::holds_alternative<dxf::DxfString>(p->value) || std::holds_alternative<dxf::DxfRaw>(p->value))
      return std::string(pair_text_view(*p));
    return dxf::pair_value_to_string(*p);
  }
  // Coordinates are matched by code and may come in any order. One that is missing keeps its part
  // of the fallback: LIMMAX with a lone 10 of 5 gives (5, 9), as the table's default is (12, 9).
  Vec3 point(std::string_view name, Vec3 fallback) const {
    auto s = get(name);
    if (s.empty()) return fallback;
    Vec3 r = fallback;
    for (const auto& p : s) {
      if (p.code == 10) r.x = dxf::pair_value_as_real(p);
      else if (p.code == 20) r.y = dxf::pair_value_as_real(p);
      else if (p.code == 30) r.z = dxf::pair_value_as_real(p);
    }
    return r;
  }

 private:
  std::span<const dxf::DxfPair> pairs_;
  std::unordered_map<std::string, std::pair<std::size_t, std::size_t>> vars_;
};

// Limits a DXF integer to what a BS holds. A plain cast would wrap 40000 to -25536; here it
// becomes 32767.
std::int16_t clamp16(std::int64_t v) {
  return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, INT16_MIN, INT16_MAX));
}
std::int32_t clamp32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

// The mirror of the decoder: it walks the same table in the same order, so a file written here is
// read back row for row. A variable missing from the pairs is written as its default and does not
// make encoding fail; false is returned only when the main or the handle stream is missing.
bool encode_header_variables(EncodeContext& ctx, std::span<const dxf::DxfPair> header, const HeaderHandles& handles) {
  if (!ctx.data || !ctx.handles) return false;
  BitWriter& w = *ctx.data;
  HeaderValues hv(header);
  for (const Var& v : header_table::kVars) {
    if (!present(v, ctx.version)) continue;
    std::string_view n = v.name ? v.name : "";
    // True when the variable has at least one value. Nameless rows are ruled out first, so they
    // fall through to def or text.
    const bool has = v.name && !hv.get(n).empty();
    switch (v.kind) {
      case K::B: w.b(has ? hv.integer(n, 0) != 0 : v.def != 0); break;
      case K::BS: w.bs(clamp16(has ? hv.integer(n, 0) : std::int64_t(v.def))); break;
      case K::BL: w.bl(clamp32(has ? hv.integer(n, 0) : std::int64_t(v.def))); break;
      // Clamped before the cast, which would otherwise keep the low eight bits: 300 is written as
      // 255 and not 44, and -1 as 0 and not 255.
      case K::RC: w.rc(static_cast<std::uint8_t>(std::clamp<std::int64_t>(has ? hv.integer(n, 0) : std::int64_t(v.def), 0, 255))); break;
      // A negative number would turn into a huge unsigned one, so it is raised to 0. The table's
      // def is not used for this kind; a missing variable gives 0.
      case K::BLL: w.bll(std::uint64_t(std::max<std::int64_t>(0, has ? hv.integer(n, 0) : 0))); break;
      case K::BD: w.bd(has ? hv.real(n, 0) : v.def); break;
      case K::Angle: w.bd(has ? hv.real(n, 0) / obj::kRadToDeg : v.def); break;
      case K::T: ctx.text(has ? hv.text(n, "") : std::string(v.text)); break;
      case K::P3: w.point3bd(hv.point(n, {v.def, v.dy, v.dz})); break;
      case K::P2: w.point2rd(hv.point(n, {v.def, v.dy, 0})); break;
      case K::Time: {
        std::int32_t day = 0, ms = 0;
        // The local variable that can stand in for a universal one. It is empty for TDINDWG and
        // TDUSRTIMER, which measure spans of time: when missing they stay at zero days and zero
        // milliseconds and get no default date.
        std::string_view local = n == "TDUCREATE" ? "TDCREATE" : n == "TDUUPDATE" ? "TDUPDATE" : "";
        if (has) obj::split_julian(hv.real(n, 0), day, ms);
        else if (!local.empty() && !hv.get(local).empty()) obj::split_julian(hv.real(local, 0), day, ms);
        else if (!local.empty()) day = 2451545;  // a date readers can show: 1 January 2000
        w.bl(day);
        w.bl(ms);
        break;
      }
      case K::Cmc: {
        std::int64_t index = std::int64_t(v.def);
        // -1 stands for no true colour. The mask keeps the three colour bytes of a 420 value, so a
        // negative or oversized number cannot be mistaken for that mark.
        std::int64_t rgb = -1;
        for (const auto& p : hv.get(n)) {
          if (p.code == 420) rgb = dxf::pair_value_as_int(p) & 0xFFFFFF;
          else if (p.code == 62 || p.code == 70) index = dxf::pair_value_as_int(p);
        }
        // Before R2004 the true colour is withheld and the index is written alone; a colour with
        // both 62 and 420 then falls back to its 62.
        w.cmc(obj::make_color(index, ctx.r2004_plus() ? rgb : -1), ctx.r2004_plus(), ctx.r2007_plus());
        break;
      }
      case K::Name: {
        // Missing and empty differ here. With no CELTYPE the default "ByLayer" is looked up in
        // LTYPE, while an empty value is written as a null reference, which is also how the
        // decoder gives a null one.
        std::string value = hv.text(n, v.text);
        std::string_view trimmed = base::trim_ascii(value);
        ctx.ref(RefKind::HardPointer, trimmed.empty() ? 0 : ctx.handle_of(v.table, trimmed));
        break;
      }
      case K::Arrow: {
        const std::string value = hv.text(n, "");
        std::string_view trimmed = base::trim_ascii(value);
        std::uint64_t h = 0;
        if (!trimmed.empty()) {
          // The underscore form comes first because resolve_header_names strips it: "DOT" finds
          // "_DOT" if that block exists, and otherwise a block named plainly "DOT". If both exist
          // the first one wins. When neither is found, a null reference is written.
          h = ctx.handle_of("BLOCK_RECORD", "_" + std::string(trimmed));
          if (h == 0) h = ctx.handle_of("BLOCK_RECORD", trimmed);
        }
        ctx.ref(RefKind::HardPointer, h);
        break;
      }
      // Rows without a member write 0 and are not skipped, since the reader expects a reference in
      // this place.
      case K::Handle: ctx.ref(v.ref, v.member ? handles.*v.member : 0); break;
      case K::HandlePair: {
        const auto* p = hv.first(n);
        ctx.ref(RefKind::HardPointer, p ? pair_handle(*p) : 0);
        break;
      }
      case K::Seed: {
        // The caller's seed has priority, as it can reflect handles given out while encoding; the
        // value in the DXF header is used when the caller leaves it at 0.
        std::uint64_t seed = handles.handseed;
        if (seed == 0)
          if (const auto* p = hv.first("HANDSEED")) seed = pair_handle(*p);
        w.h(0, seed);
        break;
      }
      case K::Flags: {
        // Packs what decode_flags splits, with the same two bits inverted. If none of the eight
        // variables is given, the fallbacks set 0x200, 0x800 and 0x2000, which makes 0x2A00 on top
        // of the index for line weight -1.
        std::int32_t f = std::int32_t(obj::lineweight_index(hv.integer("CELWEIGHT", -1)));
        // The clamp to 0..3 keeps the value within its two bits; a larger one would spill into
        // JOINSTYLE's bits, or from JOINSTYLE into the LWDISPLAY bit.
        f |= std::int32_t(std::clamp<std::int64_t>(hv.integer("ENDCAPS", 0), 0, 3)) << 5;
        f |= std::int32_t(std::clamp<std::int64_t>(hv.integer("JOINSTYLE", 0), 0, 3)) << 7;
        if (hv.integer("LWDISPLAY", 0) == 0) f |= 0x200;
        if (hv.integer("XEDIT", 1) == 0) f |= 0x400;
        if (hv.integer("EXTNAMES", 1) != 0) f |= 0x800;
        if (hv.integer("PSTYLEMODE", 1) != 0) f |= 0x2000;
        if (hv.integer("OLESTARTUP", 0) != 0) f |= 0x4000;
        w.bl(f);
        break;
      }
      case K::PlotStyle: {
        std::int64_t type = hv.integer("CEPSNTYPE", 0);
        std::uint64_t id = 0;
        if (const auto* p = hv.first("CEPSNID")) id = pair_handle(*p);
        if (type == 3 && id == 0) type = 0;  // a named plot style needs its object
        w.bs(clamp16(type));
        // Written exactly when the type just stored is 3, the condition on which the decoder reads
        // it. The test must come after the type may have been lowered to 0, or the two streams
        // would disagree.
        if (type == 3) ctx.ref(RefKind::HardPointer, id);
        break;
      }
    }
  }
  return true;
}

}  // namespace quodra::dwg
