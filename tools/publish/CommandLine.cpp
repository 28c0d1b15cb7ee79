/*
 * Turns the publisher's command line into a PublishOptions. ParseCommandLine splits each argument
 * into name and value, looks the name up in the table from Setters and lets that entry check and
 * store the value. Rules that concern one value sit in the setters and the small parsers they
 * call; rules that tie options together sit in CheckComplete, which runs once after the last
 * argument, so options may come in any order. Wrong input is thrown as UsageError.
 */
#include "CommandLine.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <limits>
#include <map>
#include <string_view>

#include "PublishError.h"
#include "catalogue/PlainFileName.h"
#include "platform/CodePage.h"

namespace tessivar {

namespace {

// The program reads text0..text9 and stops at the first empty one.
constexpr std::size_t kMaxStatusTexts = 10;
// Keeps a mistyped size or position from being accepted: 100000 passes, 100001 does not.
constexpr int kMaxPixels = 100000;

// The number must fill the whole text and lie from `least` to `most`, both included. "12x" stops
// before the x, an empty text or "+5" holds no number for from_chars, and 99999999999 overflows
// int; each ends in the same UsageError, which names the option and the range.
int ParseNumber(std::string_view option, std::string_view text, int least, int most) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < least || value > most)
    throw UsageError(std::string(option) + " wants a whole number from " + std::to_string(least) +
                     " to " + std::to_string(most) + ", not \"" + std::string(text) + "\"");
  return value;
}

// Callers pass 1 as `least` for widths, heights and picture sizes, and 0 for gaps and positions,
// where nothing at all is a usable value.
int ParsePixels(std::string_view option, std::string_view text, int least) {
  return ParseNumber(option, text, least, kMaxPixels);
}

// The program installs a file whose version is above its own; 0 is what it
// reads when no version is offered.
int ParseVersion(std::string_view option, std::string_view text) {
  return ParseNumber(option, text, 1, std::numeric_limits<int>::max());
}

// The program installs the updater under this name in its own folder.
std::string ParseUpdaterName(std::string_view text) {
  if (!IsPlainFileName(text))
    throw UsageError("--updater-name must be a plain file name: no folder, not \".\" or \"..\"");
  return std::string(text);
}

std::string BaseUrl(std::string_view text) {
  if (!text.starts_with("http://") && !text.starts_with("https://"))
    throw UsageError("--base-url must start with http:// or https://");
  // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and count as
  // control characters.
  for (const char c : text)
    if (static_cast<unsigned char>(c) <= 0x20 || c == '\x7f')
      throw UsageError("--base-url must not hold blanks or control characters");
  std::string url(text);
  if (!url.ends_with('/')) url += '/';
  return url;
}

// The directory file is read by byte-oriented INI code: its code page must
// write ASCII as ASCII.
void CheckCodePage(const std::string& name) {
  // The sample holds the brackets, equals sign, digits and URL characters that INI lines need. An
  // encoding with two bytes per character, such as UTF-16, cannot return these same bytes.
  constexpr std::string_view kAscii = "[BLOCK] num=0 http://a/b.db";
  if (platform::CodePage(name).FromUtf8(kAscii) != kAscii)
    throw UsageError("--codepage " + name + " is unknown or does not write ASCII as ASCII");
}

// True when `inner` is `outer` itself or lies below it. Paths are compared part by part, not as
// text, so /a/site2 is not inside /a/site. weakly_canonical resolves links and ".." and accepts a
// path whose end does not exist yet, as with a site folder still to be created.
bool IsInside(const std::filesystem::path& inner, const std::filesystem::path& outer) {
  const auto a = std::filesystem::weakly_canonical(inner);
  const auto b = std::filesystem::weakly_canonical(outer);
  // When every part of `outer` has found its match, the first iterator stands at its end. A
  // shorter `inner` runs out earlier and leaves it before the end.
  const auto [mismatch, ignored] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
  return mismatch == b.end();
}

// Checks what no single setter can know: required options and options that depend on each other.
// It stops at the first broken rule, so one run reports one problem.
void CheckComplete(const PublishOptions& options) {
  if (options.source.empty()) throw UsageError("--source is missing");
  if (options.out.empty()) throw UsageError("--out is missing");
  if (options.baseUrl.empty()) throw UsageError("--base-url is missing");
  if (!options.firstText.empty() && !options.firstPicture)
    throw UsageError("--first-text needs --first-picture");
  if (options.updater && !options.updaterVersion)
    throw UsageError("--updater needs --updater-version");
  // The two version checks work both ways: an updater needs a version, and a version needs an
  // updater. The name may be left out, so it is refused only when there is no updater to carry it.
  if (!options.updater && (options.updaterVersion || options.updaterName))
    throw UsageError("--updater-version and --updater-name need --updater");
  if (options.appFile && !options.appVersion) throw UsageError("--app-file needs --app-version");
  if (!options.appFile && options.appVersion) throw UsageError("--app-version needs --app-file");
  // Either program file makes the key necessary, and without one a key is refused rather than
  // silently ignored.
  const bool offersPrograms = options.updater || options.appFile;
  if (offersPrograms && options.secretKey.empty())
    throw UsageError("--updater and --app-file need --secret-key to sign them");
  if (!offersPrograms && !options.secretKey.empty())
    throw UsageError("--secret-key signs only --updater and --app-file, and neither is given");
  // A site inside its own source would be published as a block next time.
  if (IsInside(options.out, options.source))
    throw UsageError("--out must not be the source folder or inside it");
}

using Setter = std::function<void(PublishOptions&, std::string_view option, std::string_view)>;

// The one table of accepted options, built on the first call and kept. Its keys view string
// literals, which live as long as the program. A setter gets the options, the option's name for
// error messages, and the value. Most setters overwrite, so the last use of a repeated option
// counts; --status appends. A new option needs an entry here and a line in PrintUsage.
const std::map<std::string_view, Setter>& Setters() {
  static const std::map<std::string_view, Setter> setters = {
      {"--source", [](auto& o, auto, auto v) { o.source = std::string(v); }},
      {"--out", [](auto& o, auto, auto v) { o.out = std::string(v); }},
      {"--base-url", [](auto& o, auto, auto v) { o.baseUrl = BaseUrl(v); }},
      {"--codepage",
       [](auto& o, auto, auto v) {
         // Stored before it is checked, which does no harm: if the check throws,
         // ParseCommandLine's options are dropped as a whole.
         o.codePage = std::string(v);
         CheckCodePage(o.codePage);
       }},
      {"--first-picture", [](auto& o, auto, auto v) { o.firstPicture = std::string(v); }},
      {"--first-text", [](auto& o, auto, auto v) { o.firstText = std::string(v); }},
      {"--status",
       [](auto& o, auto, auto v) {
         if (v.empty()) throw UsageError("--status wants a text: an empty one ends the list");
         // Tested before appending: the tenth text finds 9 stored and goes in, the eleventh finds
         // 10 and is refused. The 10 in the message and in the usage text is written out, so
         // change it along with kMaxStatusTexts.
         if (o.statusTexts.size() == kMaxStatusTexts)
           throw UsageError("at most 10 --status texts are shown");
         o.statusTexts.emplace_back(v);
       }},
      {"--ddf-url",
       [](auto& o, auto, auto v) {
         if (v.empty()) throw UsageError("--ddf-url wants a URL");
         o.ddfUrl = std::string(v);
       }},
      {"--button-width", [](auto& o, auto n, auto v) { o.bar.w = ParsePixels(n, v, 1); }},
      {"--button-height", [](auto& o, auto n, auto v) { o.bar.h = ParsePixels(n, v, 1); }},
      {"--button-picture-size", [](auto& o, auto n, auto v) { o.bar.size = ParsePixels(n, v, 1); }},
      {"--button-space", [](auto& o, auto n, auto v) { o.bar.space = ParsePixels(n, v, 0); }},
      {"--bar-left", [](auto& o, auto n, auto v) { o.bar.left = ParsePixels(n, v, 0); }},
      {"--bar-top", [](auto& o, auto n, auto v) { o.bar.top = ParsePixels(n, v, 0); }},
      {"--cell-picture-size",
       [](auto& o, auto n, auto v) { o.cellPictureSize = ParsePixels(n, v, 1); }},
      {"--secret-key",
       [](auto& o, auto, auto v) {
         // CheckComplete takes an empty secretKey to mean that the option was not given, so an
         // empty value has to be refused here.
         if (v.empty()) throw UsageError("--secret-key wants a file");
         o.secretKey = std::string(v);
       }},
      {"--updater", [](auto& o, auto, auto v) { o.updater = std::string(v); }},
      {"--updater-version", [](auto& o, auto n, auto v) { o.updaterVersion = ParseVersion(n, v); }},
      {"--updater-name", [](auto& o, auto, auto v) { o.updaterName = ParseUpdaterName(v); }},
      {"--app-file", [](auto& o, auto, auto v) { o.appFile = std::string(v); }},
      {"--app-version", [](auto& o, auto n, auto v) { o.appVersion = ParseVersion(n, v); }},
  };
  return setters;
}

}  // namespace

// The defaults named here are plain text, not read from PublishOptions, so a changed default must
// be changed here too.
void PrintUsage(std::ostream& out) {
  out << "Usage: tessivar-publish --source DIR --out DIR --base-url URL [options]\n"
         "\n"
         "Makes a content site from a folder tree: every folder in DIR is a block (in name\n"
         "order), its sub-folders are the block's categories, and the pictures in those\n"
         "(jpg, jpeg, png, bmp, gif, webp) are the category's pictures. Captions are the\n"
         "folder names and the picture file names without extension. Names are UTF-8.\n"
         "The site folder gets ddf.txt (the packed directory file), blocks/ (packed\n"
         "catalogues and button pictures), previews/ and pictures/. Serve it so that\n"
         "URL names the site folder. With --updater or --app-file it also gets update/\n"
         "and app/: program files offered to the clients, signed with the secret update\n"
         "key (made by tessivar-sign keygen). A client installs them only when the\n"
         "signature verifies against the update public key it was built with.\n"
         "\n"
         "  --source DIR               the folder tree to publish\n"
         "  --out DIR                  the site folder (created; files of the same name replaced)\n"
         "  --base-url URL             the URL the site folder is served under\n"
         "  --codepage NAME            code page of the directory file (default CP936, GBK)\n"
         "  --first-picture FILE       the start picture (section FIRST_PIC)\n"
         "  --first-text TEXT          its caption\n"
         "  --status TEXT              a status text; repeat for up to 10\n"
         "  --ddf-url URL              directory file for the next start (default: this site's)\n"
         "  --button-width N           block button width (default 100)\n"
         "  --button-height N          block button height (default 30)\n"
         "  --button-picture-size N    block button picture size (default 80)\n"
         "  --button-space N           gap between block buttons (default 80)\n"
         "  --bar-left N, --bar-top N  position of the block bar (default 80, 80)\n"
         "  --cell-picture-size N      category preview picture size (default 100)\n"
         "  --secret-key PATH          the secret update key file, needed with --updater\n"
         "                             and --app-file\n"
         "  --updater FILE             offer FILE as the updater (section update), served\n"
         "                             as update/NAME\n"
         "  --updater-version N        its version, 1 or more (needed with --updater)\n"
         "  --updater-name NAME        the file name the client installs it under, a plain\n"
         "                             file name (default update.exe)\n"
         "  --app-file FILE            offer FILE as the new program (section app), served\n"
         "                             as app/ and FILE's own name\n"
         "  --app-version N            its version, 1 or more (needed with --app-file)\n"
         "  --help                     this text\n"
         "  --version                  the tool's version\n"
         "\n"
         "Exit status: 0 published, 1 failed, 2 wrong usage.\n";
}

// Gives nothing when help is asked for, and otherwise options that have passed CheckComplete. The
// views taken here point into argv; the setters copy what they keep.
std::optional<PublishOptions> ParseCommandLine(int argc, char** argv) {
  PublishOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    // Help ends the reading at once and skips CheckComplete, so it works without the required
    // options. An error in an earlier argument is still thrown first.
    if (argument == "--help" || argument == "-h") return std::nullopt;
    std::string_view value;
    bool valueInline = false;
    if (const std::size_t equals = argument.find('='); equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
      argument = argument.substr(0, equals);
      // Tells an empty value from a missing one: "--status=" has the value "" and must not take
      // the next argument.
      valueInline = true;
    }
    // Stray words that are not options end up here too and are reported as unknown options.
    const auto setter = Setters().find(argument);
    if (setter == Setters().end())
      throw UsageError("unknown option \"" + std::string(argument) + "\"");
    if (!valueInline) {
      if (i + 1 == argc) throw UsageError(std::string(argument) + " wants a value");
      // Takes the next argument whatever it looks like and moves the loop past it. In "--status
      // --help" the second word is therefore the status text, not a call for help.
      value = argv[++i];
    }
    setter->second(options, argument, value);
  }
  CheckComplete(options);
  return options;
}

}  // namespace tessivar
