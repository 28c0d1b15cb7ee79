/*
 * Supplies ICC profiles as bytes for tests: read from installed files, rewritten as version 2, or
 * rebuilt with a colour table in place of the matrix. Little CMS does the work on profiles opened
 * from memory, and Saved turns the result back into bytes. An empty array stands for failure
 * throughout, so callers should check for it.
 */
#pragma once

#include <lcms2.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

namespace tessivar {

namespace iccprofiles {

// The profiles Debian's colour data ships, each a matrix and tone curves (v4).
inline const QString kAdobeRgbFile = QStringLiteral("/usr/share/color/icc/colord/AdobeRGB1998.icc");
inline const QString kProPhotoFile = QStringLiteral("/usr/share/color/icc/colord/ProPhotoRGB.icc");

// Little CMS handles are plain void pointers, so the deleter has to be named. It also closes the
// profile on early returns.
struct ProfileCloser {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

inline QByteArray ReadProfile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QByteArray Saved(cmsHPROFILE profile) {
  // The first call has no buffer and just reports the size needed; the second fills the bytes.
  cmsUInt32Number size = 0;
  if (!cmsSaveProfileToMem(profile, nullptr, &size)) return QByteArray();
  QByteArray bytes(static_cast<qsizetype>(size), '\0');
  if (!cmsSaveProfileToMem(profile, bytes.data(), &size)) return QByteArray();
  return bytes;
}

// The profile in `path` written again as a version 2 profile.
inline QByteArray AsVersion2(const QString& path) {
  const QByteArray bytes = ReadProfile(path);
  const Profile profile(
      cmsOpenProfileFromMem(bytes.constData(), static_cast<cmsUInt32Number>(bytes.size())));
  if (!profile) return QByteArray();
  cmsSetProfileVersion(profile.get(), 2.4);
  return Saved(profile.get());
}

// A profile with the colours of the one in `path`, described by a table
// (A2B0: curves, a 17-point grid to Lab, curves) and no matrix, as printer
// and camera profiles are; `version` 2 or 4.
inline QByteArray LutBasedLike(const QString& path, double version) {
  const QByteArray bytes = ReadProfile(path);
  const Profile model(
      cmsOpenProfileFromMem(bytes.constData(), static_cast<cmsUInt32Number>(bytes.size())));
  const Profile lab(cmsCreateLab4Profile(nullptr));
  if (!model || !lab) return QByteArray();
  // Doubles and no optimisation keep the model's colours exact until the grid rounds them to 16
  // bits.
  cmsHTRANSFORM toLab = cmsCreateTransform(model.get(), TYPE_RGB_DBL, lab.get(), TYPE_Lab_DBL,
                                           INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
  if (toLab == nullptr) return QByteArray();
  cmsStage* grid = cmsStageAllocCLut16bit(nullptr, 17, 3, 3, nullptr);
  // Runs once for each of the 17 x 17 x 17 = 4913 nodes. The lambda captures nothing because the
  // library takes a plain function pointer, so the transform comes in through the last parameter.
  // Returning 0 would stop the sampling.
  cmsStageSampleCLut16bit(
      grid,
      [](const cmsUInt16Number in[], cmsUInt16Number out[], void* transform) -> cmsInt32Number {
        const cmsFloat64Number rgb[3] = {in[0] / 65535.0, in[1] / 65535.0, in[2] / 65535.0};
        cmsCIELab colour;
        cmsDoTransform(transform, rgb, &colour, 1);
        cmsFloat2LabEncoded(out, &colour);
        return 1;
      },
      toLab, 0);
  cmsDeleteTransform(toLab);
  cmsToneCurve* identity = cmsBuildGamma(nullptr, 1.0);
  cmsToneCurve* curves[3] = {identity, identity, identity};
  cmsPipeline* table = cmsPipelineAlloc(nullptr, 3, 3);
  cmsPipelineInsertStage(table, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, curves));
  // The pipeline owns the grid from here on and frees it with itself. The curve stages hold
  // copies, so `identity` can serve all three channels and be freed below.
  cmsPipelineInsertStage(table, cmsAT_END, grid);
  cmsPipelineInsertStage(table, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, curves));
  cmsFreeToneCurve(identity);

  const Profile made(cmsCreateProfilePlaceholder(nullptr));
  // The version must be set before any tag is written, because the library picks a tag's stored
  // type by the version at that moment.
  cmsSetProfileVersion(made.get(), version);
  cmsSetDeviceClass(made.get(), cmsSigDisplayClass);
  cmsSetColorSpace(made.get(), cmsSigRgbData);
  cmsSetPCS(made.get(), cmsSigLabData);
  cmsWriteTag(made.get(), cmsSigAToB0Tag, table);
  // cmsWriteTag keeps its own copy, so the table can go before the profile is saved; the same
  // holds for the description.
  cmsPipelineFree(table);
  cmsWriteTag(made.get(), cmsSigMediaWhitePointTag, cmsD50_XYZ());
  cmsMLU* description = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(description, "en", "US", "table");
  cmsWriteTag(made.get(), cmsSigProfileDescriptionTag, description);
  cmsMLUfree(description);
  return Saved(made.get());
}

// Whether `bytes` are a profile of a table and no matrix, and of `version`.
inline bool IsLutBased(const QByteArray& bytes, int version) {
  const Profile profile(
      cmsOpenProfileFromMem(bytes.constData(), static_cast<cmsUInt32Number>(bytes.size())));
  // A profile that does not open gives false. The perceptual intent is the one A2B0 serves, and
  // the cast drops the minor version, so 2.4 counts as 2.
  return profile && !cmsIsMatrixShaper(profile.get()) &&
         cmsIsCLUT(profile.get(), INTENT_PERCEPTUAL, LCMS_USED_AS_INPUT) &&
         static_cast<int>(cmsGetProfileVersion(profile.get())) == version;
}

}  // namespace iccprofiles

}  // namespace tessivar
