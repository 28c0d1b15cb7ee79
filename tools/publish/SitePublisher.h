#pragma once

#include <cstddef>
#include <ostream>
#include <string>

#include "CommandLine.h"

namespace tessivar {

struct PublishSummary {
  std::size_t blocks = 0;
  std::size_t categories = 0;
  std::size_t pictures = 0;
  std::string ddfUrl;           // where the site's own directory file is served
  std::string updatePublicKey;  // base64 of the key program files were signed by; empty: none
};

// Makes the site folder from the source tree. Notes on what was left out go
// to `notes`. Throws PublishError when the site cannot be made.
//
// Site layout, every URL the base URL followed by the percent-encoded path:
//   ddf.txt                    the packed directory file
//   blocks/b<n>.db             block n's packed catalogue
//   blocks/b<n>.jpg            block n's button picture
//   previews/b<n>c<m>.jpg      preview of category m of block n
//   pictures/BLOCK/CATEGORY/F  the pictures, copied as they are
//   first.<ext>                the start picture, when given
//   update/NAME                the updater, when given
//   app/F                      the application file, when given
PublishSummary PublishSite(const PublishOptions& options, std::ostream& notes);

}  // namespace tessivar
