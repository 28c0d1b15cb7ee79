#pragma once

#include <QStringList>

#include <string>

namespace tessivar {

// The files of a category's cached pictures that the thumbnail strip will
// show first: those of its `count` cached rows of lowest ID in the catalogue
// at `catalogFile` that lie inside `cacheFolder` (the picture schedule never
// offers the others), in that order. Empty when the catalogue cannot be read.
QStringList FirstCachedPictures(const std::string& catalogFile, const std::string& cacheFolder,
                                const std::string& t1, const std::string& t2, int count);

}  // namespace tessivar
