#include "catalogue/CatalogueStatements.h"

namespace tessivar {

namespace {

// Doubling byte by byte is safe in every narrow set the program runs in: the
// second byte of a double-byte character (GBK, Big5, Shift-JIS) is never a
// quote, and UTF-8 continuation bytes are never ASCII.
std::string Quoted(std::string_view value) {
  std::string out = "'";
  for (char c : value) {
    out += c;
    if (c == '\'') out += '\'';
  }
  out += '\'';
  return out;
}

// The picture statements come in three pieces, each ending with a blank: the
// select with the T1 condition (only when T1 is set), then the T2 and T3
// conditions when those are set.
std::string PictureStatement(std::string_view columns, std::string_view cacheCondition,
                             std::string_view table, std::string_view t1, std::string_view t2,
                             std::string_view t3) {
  std::string sql;
  if (!t1.empty()) {
    sql += "select ";
    sql += columns;
    sql += " from ";
    sql += table;
    sql += " where ";
    sql += cacheCondition;
    sql += " and T1=" + Quoted(t1) + " ";
  }
  if (!t2.empty()) sql += "and T2=" + Quoted(t2) + " ";
  if (!t3.empty()) sql += "and T3=" + Quoted(t3) + " ";
  return sql;
}

}  // namespace

std::string GridCellsStatement() {
  return "select ID,T2,durl from pic_new where (durl notnull and  durl<>'') order by id desc";
}

std::string MovieUrlStatement(std::string_view t1, std::string_view t2) {
  return "Select distinct URLT From  pic_new where t1=" + Quoted(t1) + " and t2=" + Quoted(t2);
}

std::string ButtonImagesStatement() {
  return "select ID,DURL from pic_new where (durl notnull and  durl<>'') order by id desc";
}

std::string CachedPicturesStatement(std::string_view table, std::string_view t1,
                                    std::string_view t2, std::string_view t3) {
  return PictureStatement("ID,KT,LCLT", "LCLT<>''", table, t1, t2, t3);
}

std::string FirstCachedPicturesStatement(std::string_view table, std::string_view t1,
                                         std::string_view t2, std::string_view t3, int count) {
  return PictureStatement("LCLT", "LCLT<>''", table, t1, t2, t3) + "order by ID limit " +
         std::to_string(count);
}

std::string UncachedPicturesStatement(std::string_view table, std::string_view t1,
                                      std::string_view t2, std::string_view t3) {
  return PictureStatement("ID,URLT,KT", "(LCLT is NULL or  LCLT='')", table, t1, t2, t3);
}

std::string RecordCachedPictureStatement(std::string_view table, std::string_view path,
                                         int32_t id) {
  std::string sql = "update ";
  sql += table;
  sql += " set LCLT=" + Quoted(path) + " where ID=" + std::to_string(id);
  return sql;
}

}  // namespace tessivar
