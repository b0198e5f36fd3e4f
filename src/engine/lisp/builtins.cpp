// The built-in table, in its fixed order: special forms, plain functions, then the
// functions that need the session. Several names share one implementation.
#include "engine/lisp/builtins.h"

namespace quodra::lisp {

// Lists the C++ implementations once each, by the part of their name after bi_. The special forms
// are absent because they have no function, and a function behind several LISP names appears a
// single time: null serves both NULL and NOT. The macro takes another macro as X and applies it to
// each entry. Entries are pasted onto a prefix, which is why float can stand here although it is a
// C++ keyword. A new function needs an entry here for its declaration and one in kTable for its
// LISP name.
#define LISP_BUILTINS(X)                                                                                         \
  X(add) X(sub) X(mul) X(div) X(rem) X(inc) X(dec) X(abs) X(min) X(max) X(sqrt) X(exp) X(log) X(sin) X(cos)      \
  X(atan) X(expt) X(fix) X(float) X(gcd) X(logand) X(logior) X(lsh) X(lognot) X(num_eq) X(num_ne) X(lt) X(gt)   \
  X(le) X(ge) X(zerop) X(minusp) X(numberp) X(atom) X(listp) X(vl_consp) X(null) X(type) X(eq) X(equal) X(car)   \
  X(cdr) X(caar) X(cadr) X(cdar) X(cddr) X(caaar) X(caadr) X(cadar) X(caddr) X(cdaar) X(cdadr) X(cddar)         \
  X(cdddr) X(cadddr) X(cddddr) X(cons) X(list) X(append) X(reverse) X(length) X(nth) X(last) X(member) X(assoc) \
  X(subst) X(vl_position) X(vl_remove) X(vl_list_length) X(acad_strlsort) X(strcat) X(strlen) X(substr)        \
  X(strcase) X(itoa) X(atoi) X(atof) X(chr) X(ascii) X(read) X(wcmatch) X(prin1_to_string) X(princ_to_string)  \
  X(vl_symbol_name) X(vl_symbolp) X(string_search) X(string_subst) X(string_trim) X(string_left_trim)           \
  X(string_right_trim) X(string_translate) X(string_to_list) X(list_to_string) X(filename_base)                 \
  X(filename_extension) X(filename_directory) X(polar) X(distance) X(angle) X(inters) X(findfile)               \
  X(catch_all_error_p) X(catch_all_error_message) X(nothing) X(ver) X(princ) X(prin1) X(print) X(prompt)        \
  X(terpri) X(alert) X(open) X(close) X(read_line) X(write_line) X(apply) X(mapcar) X(eval) X(set) X(boundp)    \
  X(symbol_value) X(vl_sort) X(remove_if) X(remove_if_not) X(member_if) X(vl_every) X(vl_some)                  \
  X(catch_all_apply) X(exit) X(load) X(autoload) X(initget) X(getpoint) X(getcorner) X(getdist) X(getangle)     \
  X(getorient) X(getreal) X(getint) X(getstring) X(getkword) X(entsel) X(command) X(getvar) X(setvar)           \
  X(entget) X(entmake) X(entmakex) X(entmod) X(entdel) X(entlast) X(entnext) X(entupd) X(handent) X(ssget) X(ssadd)         \
  X(ssdel) X(sslength) X(ssname) X(ssmemb) X(sssetfirst) X(ssgetfirst) X(tblsearch) X(tblnext) X(rtos)          \
  X(angtos) X(distof) X(angtof) X(trans)

// Turns X(add) into the declaration of bi_add. The shared signature is what lets all of them be
// stored as one function pointer type. The declarations must stay outside the unnamed namespace
// below: inside it the functions would have internal linkage and could not be defined in other
// source files.
#define DECLARE(name) LispBuiltinResult bi_##name(LispContext&, Args&);
LISP_BUILTINS(DECLARE)
#undef DECLARE
#undef LISP_BUILTINS

namespace {

// Marks a special form with 2 as its first member. It carries no function, so fn must not be
// called for such an entry; the id is what tells the forms apart. The values are given by position
// and have to follow the order of LispBuiltin's members.
constexpr LispBuiltin form(std::uint8_t id, const char* name) { return {2, id, nullptr, name}; }
// Plain functions have 0 as first member and 0 as id. QUOTE has id 0 as well, so an id means
// something only after the first member has been found to be 2.
constexpr LispBuiltin plain(LispBuiltinFn fn, const char* name) { return {0, 0, fn, name}; }
// Takes the same function type as plain, so the compiler cannot notice a function entered with the
// wrong helper; the 1 in the first member is the only difference.
constexpr LispBuiltin session(LispBuiltinFn fn, const char* name) { return {1, 0, fn, name}; }

// Keeps the three groups one after the other, so a new entry belongs inside its group and not
// simply at the end. Names are written in upper case. Two names can share an entry's target: DEFUN
// and DEFUN-Q have the same form id 11, COMMAND, COMMAND-S and VL-CMDF all lead to bi_command, and
// VL-LOAD-COM, GC and REDRAW to bi_nothing. APPLY, MAPCAR and VL-SORT stand in the session group,
// although they look like plain list functions.
const LispBuiltin kTable[] = {
    form(0, "QUOTE"), form(1, "FUNCTION"), form(2, "SETQ"), form(3, "IF"), form(4, "COND"), form(5, "WHILE"),
    form(6, "REPEAT"), form(7, "FOREACH"), form(8, "PROGN"), form(9, "AND"), form(10, "OR"), form(11, "DEFUN"),
    form(11, "DEFUN-Q"), form(12, "LAMBDA"),
    plain(bi_add, "+"), plain(bi_sub, "-"), plain(bi_mul, "*"), plain(bi_div, "/"), plain(bi_rem, "REM"),
    plain(bi_inc, "1+"), plain(bi_dec, "1-"), plain(bi_abs, "ABS"), plain(bi_min, "MIN"), plain(bi_max, "MAX"),
    plain(bi_sqrt, "SQRT"), plain(bi_exp, "EXP"), plain(bi_log, "LOG"), plain(bi_sin, "SIN"), plain(bi_cos, "COS"),
    plain(bi_atan, "ATAN"), plain(bi_expt, "EXPT"), plain(bi_fix, "FIX"), plain(bi_float, "FLOAT"),
    plain(bi_gcd, "GCD"), plain(bi_logand, "LOGAND"), plain(bi_logior, "LOGIOR"), plain(bi_lsh, "LSH"),
    plain(bi_lognot, "~"), plain(bi_num_eq, "="), plain(bi_num_ne, "/="), plain(bi_lt, "<"), plain(bi_gt, ">"),
    plain(bi_le, "<="), plain(bi_ge, ">="), plain(bi_zerop, "ZEROP"), plain(bi_minusp, "MINUSP"),
    plain(bi_numberp, "NUMBERP"),
    plain(bi_atom, "ATOM"), plain(bi_listp, "LISTP"), plain(bi_vl_consp, "VL-CONSP"), plain(bi_null, "NULL"),
    plain(bi_null, "NOT"), plain(bi_type, "TYPE"), plain(bi_eq, "EQ"), plain(bi_equal, "EQUAL"),
    plain(bi_car, "CAR"), plain(bi_cdr, "CDR"), plain(bi_caar, "CAAR"), plain(bi_cadr, "CADR"),
    plain(bi_cdar, "CDAR"), plain(bi_cddr, "CDDR"), plain(bi_caaar, "CAAAR"), plain(bi_caadr, "CAADR"),
    plain(bi_cadar, "CADAR"), plain(bi_caddr, "CADDR"), plain(bi_cdaar, "CDAAR"), plain(bi_cdadr, "CDADR"),
    plain(bi_cddar, "CDDAR"), plain(bi_cdddr, "CDDDR"), plain(bi_cadddr, "CADDDR"), plain(bi_cddddr, "CDDDDR"),
    plain(bi_cons, "CONS"), plain(bi_list, "LIST"), plain(bi_append, "APPEND"), plain(bi_reverse, "REVERSE"),
    plain(bi_length, "LENGTH"), plain(bi_nth, "NTH"), plain(bi_last, "LAST"), plain(bi_member, "MEMBER"),
    plain(bi_assoc, "ASSOC"), plain(bi_subst, "SUBST"), plain(bi_vl_position, "VL-POSITION"),
    plain(bi_vl_remove, "VL-REMOVE"), plain(bi_vl_list_length, "VL-LIST-LENGTH"),
    plain(bi_acad_strlsort, "ACAD_STRLSORT"),
    plain(bi_strcat, "STRCAT"), plain(bi_strlen, "STRLEN"), plain(bi_substr, "SUBSTR"),
    plain(bi_strcase, "STRCASE"), plain(bi_itoa, "ITOA"), plain(bi_atoi, "ATOI"), plain(bi_atof, "ATOF"),
    plain(bi_chr, "CHR"), plain(bi_ascii, "ASCII"), plain(bi_read, "READ"), plain(bi_wcmatch, "WCMATCH"),
    plain(bi_prin1_to_string, "VL-PRIN1-TO-STRING"), plain(bi_princ_to_string, "VL-PRINC-TO-STRING"),
    plain(bi_vl_symbol_name, "VL-SYMBOL-NAME"), plain(bi_vl_symbolp, "VL-SYMBOLP"),
    plain(bi_string_search, "VL-STRING-SEARCH"), plain(bi_string_subst, "VL-STRING-SUBST"),
    plain(bi_string_trim, "VL-STRING-TRIM"), plain(bi_string_left_trim, "VL-STRING-LEFT-TRIM"),
    plain(bi_string_right_trim, "VL-STRING-RIGHT-TRIM"), plain(bi_string_translate, "VL-STRING-TRANSLATE"),
    plain(bi_string_to_list, "VL-STRING->LIST"), plain(bi_list_to_string, "VL-LIST->STRING"),
    plain(bi_filename_base, "VL-FILENAME-BASE"), plain(bi_filename_extension, "VL-FILENAME-EXTENSION"),
    plain(bi_filename_directory, "VL-FILENAME-DIRECTORY"),
    plain(bi_polar, "POLAR"), plain(bi_distance, "DISTANCE"), plain(bi_angle, "ANGLE"), plain(bi_inters, "INTERS"),
    plain(bi_findfile, "FINDFILE"), plain(bi_catch_all_error_p, "VL-CATCH-ALL-ERROR-P"),
    plain(bi_catch_all_error_message, "VL-CATCH-ALL-ERROR-MESSAGE"), plain(bi_nothing, "VL-LOAD-COM"),
    plain(bi_nothing, "GC"), plain(bi_nothing, "REDRAW"), plain(bi_ver, "VER"),
    session(bi_princ, "PRINC"), session(bi_prin1, "PRIN1"), session(bi_print, "PRINT"),
    session(bi_prompt, "PROMPT"), session(bi_terpri, "TERPRI"), session(bi_alert, "ALERT"),
    session(bi_open, "OPEN"), session(bi_close, "CLOSE"), session(bi_read_line, "READ-LINE"),
    session(bi_write_line, "WRITE-LINE"),
    session(bi_apply, "APPLY"), session(bi_mapcar, "MAPCAR"), session(bi_eval, "EVAL"), session(bi_set, "SET"),
    session(bi_boundp, "BOUNDP"), session(bi_symbol_value, "VL-SYMBOL-VALUE"), session(bi_vl_sort, "VL-SORT"),
    session(bi_remove_if, "VL-REMOVE-IF"), session(bi_remove_if_not, "VL-REMOVE-IF-NOT"),
    session(bi_member_if, "VL-MEMBER-IF"), session(bi_vl_every, "VL-EVERY"), session(bi_vl_some, "VL-SOME"),
    session(bi_catch_all_apply, "VL-CATCH-ALL-APPLY"), session(bi_exit, "EXIT"), session(bi_exit, "QUIT"),
    session(bi_load, "LOAD"), session(bi_autoload, "AUTOLOAD"),
    session(bi_initget, "INITGET"), session(bi_getpoint, "GETPOINT"), session(bi_getcorner, "GETCORNER"),
    session(bi_getdist, "GETDIST"), session(bi_getangle, "GETANGLE"), session(bi_getorient, "GETORIENT"),
    session(bi_getreal, "GETREAL"), session(bi_getint, "GETINT"), session(bi_getstring, "GETSTRING"),
    session(bi_getkword, "GETKWORD"), session(bi_entsel, "ENTSEL"), session(bi_entsel, "NENTSEL"),
    session(bi_command, "COMMAND"), session(bi_command, "COMMAND-S"), session(bi_command, "VL-CMDF"),
    session(bi_getvar, "GETVAR"), session(bi_setvar, "SETVAR"),
    session(bi_entget, "ENTGET"), session(bi_entmake, "ENTMAKE"), session(bi_entmakex, "ENTMAKEX"),
    session(bi_entmod, "ENTMOD"), session(bi_entdel, "ENTDEL"), session(bi_entlast, "ENTLAST"),
    session(bi_entnext, "ENTNEXT"), session(bi_entupd, "ENTUPD"), session(bi_handent, "HANDENT"),
    session(bi_ssget, "SSGET"), session(bi_ssadd, "SSADD"), session(bi_ssdel, "SSDEL"),
    session(bi_sslength, "SSLENGTH"), session(bi_ssname, "SSNAME"), session(bi_ssmemb, "SSMEMB"),
    session(bi_sssetfirst, "SSSETFIRST"), session(bi_ssgetfirst, "SSGETFIRST"),
    session(bi_tblsearch, "TBLSEARCH"), session(bi_tblnext, "TBLNEXT"), session(bi_rtos, "RTOS"),
    session(bi_angtos, "ANGTOS"), session(bi_distof, "DISTOF"), session(bi_angtof, "ANGTOF"),
    session(bi_trans, "TRANS"),
};
// The count is 14 special forms, 108 plain functions and 68 session functions. It stops the build
// when an entry is lost or added without notice, and has to be raised along with a new one.
// Swapped entries or a name entered twice in place of another keep the total and pass unnoticed.
static_assert(std::size(kTable) == 190);

}  // namespace

// The one way to the table from other source files, as kTable itself is local to this one. The
// span refers to an array that lives as long as the program, so callers may keep it or pointers to
// its entries.
std::span<const LispBuiltin> lisp_builtin_table() { return kTable; }

}  // namespace quodra::lisp
