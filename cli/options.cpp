/*
 * Turns the command line into Options, or into a finished answer: the help, the version, or a
 * usage error with status 2. ParseCommandLine registers each option with CLI11 and parses. It then
 * checks what CLI11 cannot: encodings by label, --escapes, --lines and -t against --decode, and
 * last -i and --check through FilesUpdatedOrChecked. Every failed check after the parse goes
 * through one usageError lambda, which marks the result done and appends the pointer to --help.
 * UsageText builds the help from separately translated blocks.
 */
#include "cli/options.h"

#include <CLI/CLI.hpp>

#include "cli/simd_report.h"

#include <algorithm>

#include "cli/formatted_text.h"
#include "cli/option_library_messages.h"
#include "cli/translation.h"
#include "cp936/encoding_labels.h"

#ifndef UESCAPE_VERSION_TEXT
#error "UESCAPE_VERSION_TEXT: the version of the top-level CMakeLists.txt"
#endif

namespace uescape::cli {
namespace {

// The encoding `name` names (encoding_labels.h); otherwise none, and
// `error` says why.
std::optional<Encoding> EncodingNamed(const std::string& name, std::string& error) {
  // A known label is taken first; only a name that matches no label is checked for GB18030, to
  // give the more specific refusal.
  if (const std::optional<TextEncoding> encoding = EncodingOfLabel(name)) return *encoding;
  if (NamesGb18030(name)) {
    error = Formatted(_("'%s' is GB18030, GBK's four-byte superset, which this program does not read: "
                        "UTF-8 or GBK"),
                      name.c_str());
  } else {
    error = Formatted(_("unknown encoding '%s': UTF-8 or GBK, by the names --help lists"), name.c_str());
  }
  return std::nullopt;
}

// -i and --check: their escapes, their files, no other output.
template <typename UsageError>
ParsedCommandLine FilesUpdatedOrChecked(Options& options, ParsedCommandLine& parsed, UsageError usageError) {
  // Neither -i nor --check: the parse stands as it is.
  if (!options.inPlace && !options.check) return parsed;
  const char* const option = options.inPlace ? "-i" : "--check";
  // Both together are refused before anything else here is looked at, so this message comes ahead
  // of the others.
  if (options.inPlace && options.check) return usageError(_("-i and --check go apart: --check writes nothing"));
  if (options.mode.writes() == Writes::kWindowEscapes) {
    // The window's escapes change "a" to \u00E2: a picture of the text for
    // the window, which no program reads back as the text.
    return usageError(Formatted(_("%s needs --escapes=own or --decode: the window's escapes are not a file format"),
                                option));
  }
  if (!options.output.empty()) {
    return usageError(Formatted(_("%s goes with no -o: each FILE is its own output"), option));
  }
  // An empty list would mean standard input, and "-" names it; neither is a file that can be
  // replaced or listed.
  if (options.files.empty() || std::find(options.files.begin(), options.files.end(), "-") != options.files.end()) {
    return usageError(Formatted(_("%s needs files: standard input is not one"), option));
  }
  return parsed;
}

// What --escapes names.
std::optional<Writes> EscapesNamed(const std::string& name) {
  // Only these exact, case-sensitive names are known; the caller reports any other.
  if (name == "window") return Writes::kWindowEscapes;
  if (name == "own") return Writes::kOwnEscapes;
  return std::nullopt;
}

}  // namespace

// The help in blocks, a paragraph or an option each, so that a change to
// one leaves the others' translations standing.
std::string UsageText() {
  // Each _() call is one catalogue entry; the blank lines between groups are added untranslated,
  // so no entry holds them.
  std::string text = _("Usage: uescape-cli [OPTION...] [FILE...]\n"
                       "  or:  uescape-cli --decode [OPTION...] [FILE...]\n"
                       "  or:  uescape-cli --escapes=own|--decode -i|--check FILE...\n");
  text += _("Writes to standard output the \\uXXXX escapes that UEscape's output box\n"
            "gains from one click on the text of each FILE, one after another, with\n"
            "nothing between them. With no FILE, or where FILE is -, reads standard\n"
            "input. Capitals are lowered and digits become Chinese numerals first.\n"
            "With --escapes=own, writes each character's own escape instead, as Java,\n"
            "JSON and JavaScript read them, and ASCII as it stands. With --decode,\n"
            "writes the text of each FILE with each escape replaced by its character.\n");
  text += "\n";
  text += _("  -f, --from-code=NAME  the input's encoding: UTF-8 (the default; line\n"
            "                        breaks as CR LF, a character that code page 936\n"
            "                        cannot hold as \"?\", as the window takes pasted\n"
            "                        text) or GBK (also CP936: code page 936, every\n"
            "                        byte as it stands)\n");
  text += _("      --escapes=KIND    which escapes: window (the default: the output\n"
            "                        box's) or own (each character of U+0080 and above\n"
            "                        as its own code point's, beyond U+FFFF as a\n"
            "                        surrogate pair; ASCII, line breaks included, as\n"
            "                        it stands; nothing dropped or changed)\n");
  text += _("      --lines           convert each line on its own and end its escapes\n"
            "                        with a line feed: one output line per input line\n"
            "                        (window escapes only)\n");
  text += _("  -d, --decode          escapes back to text: each \\u and four hexadecimal\n"
            "                        digits becomes its character (a high and a low\n"
            "                        surrogate's, right after it, one character);\n"
            "                        everything else stays as it stands\n");
  text += _("  -t, --to-code=NAME    with --decode, the output's encoding: UTF-8 (the\n"
            "                        default) or GBK (also CP936), where a character\n"
            "                        that code page 936 cannot hold stays an escape\n");
  text += _("  -o, --output=FILE     write to FILE, replacing it only when all went well\n"
            "                        (a link's file; a device or a pipe written into)\n");
  text += _("  -i, --in-place        with --escapes=own or --decode: replace each FILE\n"
            "                        by its conversion, where that differs (its mode\n"
            "                        and owner kept)\n");
  text += _("      --check           with --escapes=own or --decode: write nothing, list\n"
            "                        each FILE whose conversion differs from it\n");
  text += _("      --threads=N       convert on N threads (0, the default: one for each\n"
            "                        processor)\n");
  text += _("  -h, --help            show this help and exit\n");
  text += _("      --version         show the version and exit\n");
  text += "\n";
  text += _("Encodings' names, in any case: UTF-8 is also utf8, unicode-1-1-utf-8,\n"
            "unicode11utf8, unicode20utf8 and x-unicode20utf8; GBK is also CP936,\n"
            "windows-936, MS936, GB2312, chinese, csgb2312, csiso58gb231280, gb_2312,\n"
            "gb_2312-80, iso-ir-58 and x-gbk. GB18030 is not read.\n");
  text += "\n";
  text += _("Exit status: 0 on success, 1 when a file could not be read or written or\n"
            "was not in the named encoding (or, with --check, when a file was listed),\n"
            "2 for a wrong command line.\n");
  return text;
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  ParsedCommandLine parsed;
  Options& options = parsed.options;
  CLI::App app("", "uescape-cli");
  // With no name, CLI11 keeps no help flag of its own, so -h and --help below are ordinary flags.
  app.set_help_flag();  // the usage text above, on standard output
  bool help = false, version = false;
  // UTF-8 unless -f names another; -t instead starts empty, so that giving it without --decode can
  // be caught below.
  std::string encoding = "UTF-8";
  app.add_flag("-h,--help", help);
  app.add_flag("--version", version);
  app.add_option("-f,--from-code", encoding);
  std::string escapes;
  // Kept so that count() tells an --escapes that was given from one left at its default.
  CLI::Option* escapesOption = app.add_option("--escapes", escapes);
  bool lines = false;
  app.add_flag("--lines", lines);
  bool decode = false;
  std::string toEncoding;
  app.add_flag("-d,--decode", decode);
  app.add_option("-t,--to-code", toEncoding);
  // A non-empty return is the validator's error: an empty -o value would otherwise pass as no -o,
  // since an empty output means standard output.
  app.add_option("-o,--output", options.output)->check([](const std::string& name) {
    return name.empty() ? std::string(_("the output file's name is empty")) : std::string();
  });
  app.add_flag("-i,--in-place", options.inPlace);
  app.add_flag("--check", options.check);
  // Values outside 0 to 1024 fail the parse and come back as a usage error.
  app.add_option("--threads", options.threads)->check(CLI::Range(0u, 1024u));
  app.add_option("files", options.files);
  app.allow_extras(false);
  // A name that starts with "/" or "\\" is a file's, on Windows too: no
  // options in Windows' style (which the option library would take them for).
  app.allow_windows_style_options(false);

  bool windowsHelp = false;
#ifdef _WIN32
  // Windows programs give their help for /? (before "--", after which
  // everything is a file).
  for (auto argument = arguments.begin() + 1; argument != arguments.end() && *argument != "--"; ++argument) {
    if (*argument == "/?") windowsHelp = true;
  }
#endif
  // CLI11's parse of a vector takes the arguments last first, without the program's name, which
  // rend() - 1 leaves out: {prog, -d, a.txt} becomes {a.txt, -d}.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend() - 1);
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& error) {
    // CLI11's English message is translated where it matches a known pattern; otherwise it stays
    // as CLI11 wrote it.
    parsed.done = true;
    parsed.status = 2;
    parsed.text = Formatted(_("%s (see uescape-cli --help)"), TranslatedOptionLibraryMessage(error.what()).c_str());
    return parsed;
  }
  // Help comes before the version and before every combination check below, so "--help --lines
  // --decode" still shows the help.
  if (help || windowsHelp) {
    parsed.done = true;
    parsed.text = UsageText();
    return parsed;
  }
  if (version) {
    parsed.done = true;
    parsed.text = "uescape-cli " UESCAPE_VERSION_TEXT "\n" + SimdLine();
    return parsed;
  }
  // Captures parsed by reference, so the text it sets is in the copy it returns.
  auto usageError = [&](const std::string& text) {
    parsed.done = true;
    parsed.status = 2;
    parsed.text = Formatted(_("%s (see uescape-cli --help)"), text.c_str());
    return parsed;
  };
  // The error is written into parsed.text and passed back through usageError; Formatted reads it
  // fully before the assignment replaces it.
  const std::optional<Encoding> named = EncodingNamed(encoding, parsed.text);
  if (!named) return usageError(parsed.text);
  if (!decode) {
    if (!toEncoding.empty()) return usageError(_("--to-code names the encoding --decode writes: escapes are ASCII"));
    Writes writes = Writes::kWindowEscapes;
    if (escapesOption->count() != 0) {
      const std::optional<Writes> kind = EscapesNamed(escapes);
      if (!kind) return usageError(Formatted(_("unknown kind of escapes '%s': window or own"), escapes.c_str()));
      writes = *kind;
      // Own escapes with --lines are refused; window escapes, named or by default, take the
      // --lines choice.
      if (writes == Writes::kOwnEscapes && lines) {
        return usageError(_("--lines has no meaning with --escapes=own, which keeps every line break as it stands"));
      }
    }
    options.mode = writes == Writes::kOwnEscapes ? ConversionMode::OwnEscapes(*named)
                                                 : ConversionMode::WindowEscapes(*named, lines);
  } else {
    if (escapesOption->count() != 0) {
      return usageError(_("--escapes names what the conversion writes: --decode reads every escape"));
    }
    if (lines) {
      return usageError(_("--lines has no meaning with --decode, which keeps every line as it stands"));
    }
    // An empty -t reads as UTF-8, the same default as -f.
    const std::optional<Encoding> to = EncodingNamed(toEncoding.empty() ? "UTF-8" : toEncoding, parsed.text);
    if (!to) return usageError(parsed.text);
    options.mode = ConversionMode::Decoding(*named, *to);
  }
  // The -i and --check rules run last, once the mode is settled, since one of them depends on what
  // it writes.
  return FilesUpdatedOrChecked(options, parsed, usageError);
}

}  // namespace uescape::cli
