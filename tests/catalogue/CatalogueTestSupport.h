#pragma once

#include <string>
#include <string_view>

namespace cataloguetest {

// The columns of a catalogue that the program relies on.
inline constexpr std::string_view kCatalogueSchema =
    "create table pic_new (ID integer, T1 text, T2 text, T3 text, durl text, URLT text, KT text, "
    "LCLT text);";

// Runs UTF-8 `sql` (one or more statements) directly on the database file at
// `path`, creating it; the wrapper under test is not involved. Fails the
// test when a statement fails.
void RunSql(const std::string& path, std::string_view sql);

// The first column of the first row of UTF-8 `sql`, as UTF-8 text; "<no row>"
// when there is none and "<null>" for NULL.
std::string QueryText(const std::string& path, std::string_view sql);

// True while another connection holds the write lock of the database at
// `path`: it is writing, or waiting with it for readers to finish.
bool WriteLockTaken(const std::string& path);

}  // namespace cataloguetest
