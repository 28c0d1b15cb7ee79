#pragma once

#include <string>

namespace tessivar {

// What a server said identifies the copy it sent (its ETag and Last-Modified
// headers, as given), so a later request can ask for the body only when it
// changed. Either may be empty; both empty means the copy cannot be
// revalidated.
struct Validators {
  std::string etag;
  std::string lastModified;

  bool Empty() const { return etag.empty() && lastModified.empty(); }
  bool operator==(const Validators&) const = default;
};

// One validator as it may go into a request header, blanks around it trimmed:
// at most a few hundred bytes of printable text; anything else is dropped ("",
// as if the server gave none), since a line break would add a header of the
// server's choosing.
std::string UsableValidator(std::string value);

// The file beside `file` that keeps the validators of its copy. The colon is
// refused in every name a server gives, so no downloaded file can ever take
// this name, and the program never reads it as content.
std::string ValidatorsFileOf(const std::string& file);

// The validators kept beside `file`; empty when there are none or the
// validators file is damaged.
Validators ReadValidators(const std::string& file);

// The validators to offer for the copy at `file`: none when the copy is
// missing or empty, so a lost copy is always fetched whole.
Validators ValidatorsOfNonEmptyCopy(const std::string& file);

// The validators to offer for the picture at `file`: none unless the copy
// looks like a whole JPEG, PNG, GIF, BMP or WebP file (its format's signature
// at the start, and its end marker or a length field that matches), so a copy
// cut short or overwritten is fetched whole rather than confirmed. No decoder
// runs: a picture damaged inside still passes. A copy of another format
// offers none, and is fetched whole every time.
Validators ValidatorsOfWholePicture(const std::string& file);

// Keeps `validators` beside `file`, replacing what was kept before in one
// step; empty validators remove the validators file. False when it could not
// be written or removed.
bool KeepValidators(const std::string& file, const Validators& validators);

// Removes the validators kept beside `file`; true once none are left.
bool ForgetValidators(const std::string& file);

}  // namespace tessivar
