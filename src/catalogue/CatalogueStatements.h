#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessivar {

// Every statement the program runs on a catalogue. Texts are narrow, in the
// program's code page. Each value lands between single quotes with every
// quote inside it doubled, so a caption or path with a quote finds its rows.

// The one table of a catalogue. Table names are the program's own and are
// put into the texts as they are.
inline constexpr std::string_view kCatalogueTable = "pic_new";

// Preview cells of a block, highest ID first: ID, T2, durl.
std::string GridCellsStatement();

// The movie of a category in a movie block: URLT.
std::string MovieUrlStatement(std::string_view t1, std::string_view t2);

// Preview images to fetch, highest ID first: ID, DURL.
std::string ButtonImagesStatement();

// Pictures of a category already in the cache: ID, KT, LCLT. An empty T1 leaves
// out the first piece (the text then does not prepare); an empty T2 or T3
// leaves out its condition.
std::string CachedPicturesStatement(std::string_view table, std::string_view t1,
                                    std::string_view t2, std::string_view t3);

// The files of the first `count` cached pictures of a category by ID, the
// order the thumbnail strip keeps: LCLT. Built like CachedPicturesStatement.
std::string FirstCachedPicturesStatement(std::string_view table, std::string_view t1,
                                         std::string_view t2, std::string_view t3, int count);

// Pictures of a category not yet in the cache: ID, URLT, KT. Built like
// CachedPicturesStatement.
std::string UncachedPicturesStatement(std::string_view table, std::string_view t1,
                                      std::string_view t2, std::string_view t3);

// Records where the picture of row `id` is cached.
std::string RecordCachedPictureStatement(std::string_view table, std::string_view path, int32_t id);

}  // namespace tessivar
