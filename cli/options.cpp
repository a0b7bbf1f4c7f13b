#include "cli/options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>

#include "cli/message_format.h"
#include "cli/option_library_messages.h"
#include "cli/translation.h"

#ifndef UESCAPE_VERSION_TEXT
#error "UESCAPE_VERSION_TEXT: the version of the top-level CMakeLists.txt"
#endif

namespace uescape::cli {
namespace {

// The names iconv takes for the two encodings, compared without regard to
// case.
std::optional<Encoding> EncodingNamed(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (name == "UTF-8" || name == "UTF8") return Encoding::kUtf8;
  if (name == "GBK" || name == "CP936" || name == "WINDOWS-936" || name == "MS936") return Encoding::kGbk;
  return std::nullopt;
}

std::optional<EscapeKind> EscapeKindNamed(const std::string& name) {
  if (name == "window") return EscapeKind::kWindow;
  if (name == "own") return EscapeKind::kOwn;
  return std::nullopt;
}

}  // namespace

// The help in blocks, a paragraph or an option each, so that a change to
// one leaves the others' translations standing.
std::string UsageText() {
  std::string text = _("Usage: uescape-cli [OPTION...] [FILE...]\n"
                       "  or:  uescape-cli --decode [OPTION...] [FILE...]\n");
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
  text += _("  -o, --output=FILE     write to FILE, replacing it only when all went well\n");
  text += _("      --threads=N       convert on N threads (0, the default: one for each\n"
            "                        processor)\n");
  text += _("  -h, --help            show this help and exit\n");
  text += _("      --version         show the version and exit\n");
  text += "\n";
  text += _("Exit status: 0 on success, 1 when a file could not be read or written or\n"
            "was not in the named encoding, 2 for a wrong command line.\n");
  return text;
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  ParsedCommandLine parsed;
  Options& options = parsed.options;
  CLI::App app("", "uescape-cli");
  app.set_help_flag();  // the usage text above, on standard output
  bool help = false, version = false;
  std::string encoding = "UTF-8";
  app.add_flag("-h,--help", help);
  app.add_flag("--version", version);
  app.add_option("-f,--from-code", encoding);
  std::string escapes;
  CLI::Option* escapesOption = app.add_option("--escapes", escapes);
  app.add_flag("--lines", options.lines);
  bool decode = false;
  std::string toEncoding;
  app.add_flag("-d,--decode", decode);
  app.add_option("-t,--to-code", toEncoding);
  app.add_option("-o,--output", options.output)->check([](const std::string& name) {
    return name.empty() ? std::string(_("the output file's name is empty")) : std::string();
  });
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
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend() - 1);
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& error) {
    parsed.done = true;
    parsed.status = 2;
    parsed.text = Formatted(_("%s (see uescape-cli --help)"), {TranslatedOptionLibraryMessage(error.what())});
    return parsed;
  }
  if (help || windowsHelp) {
    parsed.done = true;
    parsed.text = UsageText();
    return parsed;
  }
  if (version) {
    parsed.done = true;
    parsed.text = "uescape-cli " UESCAPE_VERSION_TEXT "\n";
    return parsed;
  }
  const std::optional<Encoding> named = EncodingNamed(encoding);
  if (!named) {
    parsed.done = true;
    parsed.status = 2;
    parsed.text = Formatted(_("%s (see uescape-cli --help)"),
                            {Formatted(_("unknown encoding '%s': UTF-8, GBK or CP936"), {encoding})});
    return parsed;
  }
  options.encoding = *named;
  auto usageError = [&](const std::string& text) {
    parsed.done = true;
    parsed.status = 2;
    parsed.text = Formatted(_("%s (see uescape-cli --help)"), {text});
    return parsed;
  };
  if (!decode) {
    if (!toEncoding.empty()) return usageError(_("--to-code names the encoding --decode writes: escapes are ASCII"));
    if (escapesOption->count() == 0) return parsed;
    const std::optional<EscapeKind> kind = EscapeKindNamed(escapes);
    if (!kind) return usageError(Formatted(_("unknown kind of escapes '%s': window or own"), {escapes}));
    options.escapes = *kind;
    if (options.escapes == EscapeKind::kOwn && options.lines) {
      return usageError(_("--lines has no meaning with --escapes=own, which keeps every line break as it stands"));
    }
    return parsed;
  }
  if (escapesOption->count() != 0) return usageError(_("--escapes names what the conversion writes: --decode reads every escape"));
  if (options.lines) return usageError(_("--lines has no meaning with --decode, which keeps every line as it stands"));
  const std::optional<Encoding> to = EncodingNamed(toEncoding.empty() ? "UTF-8" : toEncoding);
  if (!to) return usageError(Formatted(_("unknown encoding '%s': UTF-8, GBK or CP936"), {toEncoding}));
  options.decodeTo = *to;
  return parsed;
}

}  // namespace uescape::cli
