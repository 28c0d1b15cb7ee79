#include "SitePublisher.h"

#include <cstdint>

#include "CatalogueWriter.h"
#include "DirectoryFileWriter.h"
#include "PublishError.h"
#include "ScaledPicture.h"
#include "ScratchFolder.h"
#include "SignedPrograms.h"
#include "SitePath.h"
#include "SiteTree.h"
#include "platform/CodePage.h"
#include "platform/WholeFile.h"
#include "sync/PackedFile.h"

namespace tessivar {

namespace fs = std::filesystem;

namespace {

const SitePath kDirectoryFile{{"ddf.txt"}};

class SiteWriter {
 public:
  SiteWriter(const PublishOptions& options, const fs::path& scratch)
      : options_(options), scratch_(scratch) {}

  fs::path Place(const SitePath& path) const {
    fs::path file = path.In(options_.out);
    fs::create_directories(file.parent_path());
    return file;
  }

  std::string Url(const SitePath& path) const { return path.Url(options_.baseUrl); }

  void Copy(const fs::path& source, const SitePath& path) const {
    fs::copy_file(source, Place(path), fs::copy_options::overwrite_existing);
  }

  // Packs the plain file under a temporary name and renames it into place, so
  // a server running meanwhile never hands out half a packed file.
  void Pack(const fs::path& plain, const SitePath& path) const {
    const fs::path target = Place(path);
    fs::path partial = target;
    partial += ".part";
    if (!PackFile(plain.string(), partial.string())) {
      std::error_code ignored;  // the failure below is what matters
      fs::remove(partial, ignored);
      throw PublishError("cannot write " + target.string());
    }
    fs::rename(partial, target);
  }

  void ScaledJpeg(const QImage& picture, int side, const SitePath& path) const {
    const fs::path target = Place(path);
    if (!WriteScaledJpeg(picture, side, target))
      throw PublishError("cannot write the picture " + target.string());
  }

  fs::path Scratch(const std::string& name) const { return scratch_ / name; }

 private:
  const PublishOptions& options_;
  fs::path scratch_;
};

// The first picture of a category that decodes: its preview is made from it.
QImage PreviewPicture(const SourceCategory& category, std::ostream& notes) {
  for (const SourcePicture& picture : category.pictures) {
    QImage image = ReadPicture(picture.file);
    if (image.isNull()) continue;
    if (&picture != &category.pictures.front())
      notes << "note: the preview of " << category.folder.string() << " is made from "
            << picture.fileName << ": the pictures before it cannot be read\n";
    return image;
  }
  throw PublishError("none of the pictures in " + category.folder.string() + " can be read");
}

void CheckCaptions(const SourceBlock& block, const platform::CodePage& codePage) {
  // The program finds a category's rows by its block and category captions
  // in its own code page: a caption that code page cannot hold finds nothing.
  for (const SourceCategory& category : block.categories)
    if (!CodePageHolds(codePage, category.name))
      throw PublishError("the category name \"" + category.name + "\" in " + block.folder.string() +
                         " cannot be written in " + codePage.Name());
  if (!CodePageHolds(codePage, block.name))
    throw PublishError("the block name \"" + block.name + "\" cannot be written in " +
                       codePage.Name());
}

// IDs for the categories' pictures. The grid lists the highest ID first and a
// category's pictures come back in ID order, so the categories take their
// ranges from the last to the first, each numbering its pictures upwards.
std::vector<int32_t> FirstIds(const SourceBlock& block) {
  std::vector<int32_t> firstIds(block.categories.size());
  int32_t next = 1;
  for (std::size_t i = block.categories.size(); i-- > 0;) {
    firstIds[i] = next;
    next += static_cast<int32_t>(block.categories[i].pictures.size());
  }
  return firstIds;
}

// Where block n's files go in the site.
class BlockFiles {
 public:
  explicit BlockFiles(std::size_t n) : stem_("b" + std::to_string(n)) {}

  std::string CatalogueName() const { return stem_ + ".db"; }
  std::string ButtonPictureName() const { return stem_ + ".jpg"; }
  SitePath Catalogue() const { return {{"blocks", CatalogueName()}}; }
  SitePath ButtonPicture() const { return {{"blocks", ButtonPictureName()}}; }
  SitePath Preview(std::size_t m) const {
    return {{"previews", stem_ + "c" + std::to_string(m) + ".jpg"}};
  }

 private:
  std::string stem_;
};

BlockSection BlockEntry(const SiteWriter& site, const PublishOptions& options,
                        const SourceBlock& block, std::size_t n) {
  const BlockFiles files(n);
  BlockSection section;
  section.txt = block.name;
  section.type = 0;
  section.db = files.CatalogueName();
  section.size = options.cellPictureSize;
  section.durl = site.Url(files.Catalogue());
  section.murl = site.Url(files.ButtonPicture());
  section.img = files.ButtonPictureName();
  return section;
}

void WriteBlock(const SiteWriter& site, const PublishOptions& options, const SourceBlock& block,
                std::size_t n, std::ostream& notes) {
  const BlockFiles files(n);
  const std::vector<int32_t> firstIds = FirstIds(block);
  std::vector<CatalogueRow> rows;
  for (std::size_t m = 0; m < block.categories.size(); ++m) {
    const SourceCategory& category = block.categories[m];
    const SitePath preview = files.Preview(m + 1);
    const QImage previewPicture = PreviewPicture(category, notes);
    site.ScaledJpeg(previewPicture, options.cellPictureSize, preview);
    if (m == 0) site.ScaledJpeg(previewPicture, options.bar.size, files.ButtonPicture());
    int32_t id = firstIds[m];
    for (const SourcePicture& picture : category.pictures) {
      const SitePath copy{{"pictures", block.name, category.name, picture.fileName}};
      site.Copy(picture.file, copy);
      // The first picture's row is also the category's grid row.
      const bool gridRow = &picture == &category.pictures.front();
      rows.push_back({.id = id++,
                      .t1 = block.name,
                      .t2 = category.name,
                      .durl = gridRow ? site.Url(preview) : "",
                      .urlt = site.Url(copy),
                      .kt = picture.caption});
    }
  }
  const fs::path plainCatalogue = site.Scratch(files.CatalogueName());
  WriteCatalogue(plainCatalogue, rows);
  site.Pack(plainCatalogue, files.Catalogue());
}

// The start picture keeps only its extension: the name becomes a file name
// in the program's folder, so it is one of ours.
SitePath FirstPicturePath(const fs::path& source) {
  return {{"first" + LowerCaseExtension(source.filename().string())}};
}

FirstPictureSection FirstPictureEntry(const SiteWriter& site, const PublishOptions& options) {
  const SitePath path = FirstPicturePath(*options.firstPicture);
  FirstPictureSection section;
  section.name = path.segments.back();
  section.text = options.firstText;
  section.url = site.Url(path);
  return section;
}

UpdaterSection UpdaterEntry(const SiteWriter& site, const SignedProgram& updater) {
  UpdaterSection section;
  section.ver = updater.version;
  section.url = site.Url(updater.path);
  section.name = updater.path.segments.back();
  section.sig = updater.sig;
  return section;
}

AppSection AppEntry(const SiteWriter& site, const SignedProgram& app) {
  AppSection section;
  section.ver = app.version;
  section.url = site.Url(app.path);
  section.sig = app.sig;
  return section;
}

}  // namespace

PublishSummary PublishSite(const PublishOptions& options, std::ostream& notes) {
  const std::vector<SourceBlock> blocks = ReadSiteTree(options.source, notes);
  const platform::CodePage codePage(options.codePage);
  for (const SourceBlock& block : blocks) CheckCaptions(block, codePage);

  std::error_code error;
  if (options.firstPicture && !fs::is_regular_file(*options.firstPicture, error))
    throw PublishError("the first picture " + options.firstPicture->string() + " does not exist");

  PublishSummary summary;
  summary.ddfUrl = kDirectoryFile.Url(options.baseUrl);
  const ScratchFolder scratch;
  const SiteWriter site(options, scratch.Path());
  const SignedPrograms programs = SignPrograms(options, scratch.Path());
  summary.updatePublicKey = programs.publicKey;

  // The directory file is made first: a text it cannot hold fails the run
  // before anything is written.
  DirectoryContent content;
  content.bar = options.bar;
  for (std::size_t i = 0; i < blocks.size(); ++i)
    content.blocks.push_back(BlockEntry(site, options, blocks[i], i + 1));
  if (options.firstPicture) content.firstPicture = FirstPictureEntry(site, options);
  content.ddfUrl = options.ddfUrl.empty() ? summary.ddfUrl : options.ddfUrl;
  content.statusTexts = options.statusTexts;
  if (programs.updater) content.updater = UpdaterEntry(site, *programs.updater);
  if (programs.app) content.app = AppEntry(site, *programs.app);
  const fs::path plainDirectory = site.Scratch("ddf.ini");
  if (!platform::ReplaceWholeFile(plainDirectory.string(), DirectoryFileText(content, codePage)))
    throw PublishError("cannot write " + plainDirectory.string());

  try {
    fs::create_directories(options.out);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      WriteBlock(site, options, blocks[i], i + 1, notes);
      summary.categories += blocks[i].categories.size();
      for (const SourceCategory& category : blocks[i].categories)
        summary.pictures += category.pictures.size();
    }
    summary.blocks = blocks.size();
    if (options.firstPicture)
      site.Copy(*options.firstPicture, FirstPicturePath(*options.firstPicture));
    for (const std::optional<SignedProgram>* program : {&programs.updater, &programs.app})
      if (*program) site.Copy((*program)->copy, (*program)->path);
    // Last, so a client never finds a directory file naming what is not there yet.
    site.Pack(plainDirectory, kDirectoryFile);
  } catch (const fs::filesystem_error& error) {
    throw PublishError("cannot write the site into " + options.out.string() + ": " +
                       error.code().message() + " (" + error.path1().string() + ")");
  }
  return summary;
}

}  // namespace tessivar
