/*
 * Tests reading a firmware package. ReadFirmwarePackage opens a ZIP, finds upgrade.ini at any
 * depth, and takes the device type and version from it. ParseUpgradeIniLines does the line parsing
 * alone. The archives are built with libzip in a per-process temporary folder, and every refusal
 * must leave a reason in why and no device type in the result.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engines/FirmwarePackage.h"

namespace fs = std::filesystem;

namespace {

fs::path TempDir() {
  auto dir = fs::temp_directory_path() / ("kvfw-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir;
}

// A ZIP made with libzip from (name, content) pairs; `store` keeps entries uncompressed.
std::string MakeZip(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries,
                    bool store = false) {
  std::string path = (TempDir() / name).string();
  fs::remove(path);
  int err = 0;
  // ZIP_TRUNCATE empties an existing archive of the same name, so each run starts from a fresh
  // file.
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  EXPECT_NE(z, nullptr);
  for (const auto& [n, content] : entries) {
    // With freep 0 libzip does not take the buffer, so the contents must live until zip_close
    // writes the data; they do, since entries outlives this call.
    zip_source_t* src = zip_source_buffer(z, content.data(), content.size(), 0);
    zip_int64_t i = zip_file_add(z, n.c_str(), src, ZIP_FL_ENC_UTF_8);
    EXPECT_GE(i, 0) << n;
    // Stored entries keep their bytes verbatim in the file, and the CRC test relies on that to
    // find and change them.
    if (store) zip_set_file_compression(z, i, ZIP_CM_STORE, 0);
  }
  EXPECT_EQ(zip_close(z), 0);
  return path;
}

// Lines end in CRLF, and the version header is spelt FIREWARE, the spelling the parser accepts.
const std::string kIni = "[DEVICE TYPE]\r\nIPG-7\r\n[FIREWARE VER]\r\nV1.2.3\r\n";

}  // namespace

TEST(FirmwarePackage, ReadsTypeAndVersionAtAnyDepth) {
  TFirmwarePackageInfo info;
  std::string why;
  ASSERT_TRUE(ReadFirmwarePackage(MakeZip("root.zip", {{"image.bin", std::string(5000, 'x')}, {"upgrade.ini", kIni}}),
                                  info, &why))
      << why;
  EXPECT_EQ(info.DevType, "IPG-7");
  EXPECT_EQ(info.FirmVersion, "V1.2.3");

  // The folder entry is skipped and the ini two folders down is found; IniPath keeps its path
  // inside the archive.
  ASSERT_TRUE(ReadFirmwarePackage(
      MakeZip("deep.zip", {{"fw/", ""}, {"fw/v1/image.bin", "abc"}, {"fw/v1/upgrade.ini", kIni}}), info, &why))
      << why;
  EXPECT_EQ(info.IniPath, "fw/v1/upgrade.ini");
}

TEST(FirmwarePackage, UpgradeIniLines) {
  struct TCase {
    std::vector<std::string> lines;
    const char* type;
    const char* version;
  };
  // A header must match exactly, case and spaces included, and the next line is taken as its value
  // untouched. A repeated header overwrites the earlier value, and a header with nothing after it
  // leaves its value empty.
  const TCase cases[] = {
      {{"[DEVICE TYPE]", "A", "[FIREWARE VER]", "1"}, "A", "1"},
      {{"[DEVICE TYPE]", "A", "[FIRMWARE VER]", "1"}, "A", ""},             // version header spelt FIRMWARE: none
      {{"[device type]", "A", "[FIREWARE VER]", "1"}, "", "1"},             // case matters
      {{" [DEVICE TYPE]", "A", "[FIREWARE VER]", "1"}, "", "1"},            // no trimming
      {{"[DEVICE TYPE]", " A ", "[FIREWARE VER]", "1"}, " A ", "1"},        // values as they stand
      {{"[DEVICE TYPE]", "A", "[DEVICE TYPE]", "B", "[FIREWARE VER]", "1"}, "B", "1"},  // the last wins
      {{"[FIREWARE VER]", "1", "[DEVICE TYPE]"}, "", "1"},                  // header on the last line
  };
  for (const auto& c : cases) {
    std::string type, version;
    ParseUpgradeIniLines(c.lines, type, version);
    EXPECT_EQ(type, c.type) << c.lines[0];
    EXPECT_EQ(version, c.version) << c.lines[0];
  }
}

TEST(FirmwarePackage, RefusesBadPackages) {
  const std::string notZip = (TempDir() / "not.zip").string();
  // The file starts with the ZIP local-header signature but is not a valid archive.
  std::ofstream(notZip, std::ios::binary) << "PK\x03\x04 this is not an archive";
  struct TCase {
    const char* what;
    std::string path;
  };
  const TCase cases[] = {
      {"not a ZIP", notZip},
      {"missing file", (TempDir() / "absent.zip").string()},
      {"no upgrade.ini", MakeZip("noini.zip", {{"image.bin", "abc"}})},
      {"FIRMWARE spelling", MakeZip("spelling.zip", {{"upgrade.ini", "[DEVICE TYPE]\r\nIPG-7\r\n[FIRMWARE VER]\r\nV1\r\n"}})},
      {"empty type", MakeZip("emptytype.zip", {{"upgrade.ini", "[DEVICE TYPE]\r\n\r\n[FIREWARE VER]\r\nV1\r\n"}})},
      {"entry escaping its folder", MakeZip("escape.zip", {{"../evil.sh", "x"}, {"upgrade.ini", kIni}})},
      {"absolute entry", MakeZip("absolute.zip", {{"/tmp/evil.sh", "x"}, {"upgrade.ini", kIni}})},
  };
  for (const auto& c : cases) {
    TFirmwarePackageInfo info;
    std::string why;
    EXPECT_FALSE(ReadFirmwarePackage(c.path, info, &why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
    EXPECT_TRUE(info.DevType.empty()) << c.what;
  }
}

TEST(FirmwarePackage, ADamagedEntryIsRefusedAsExtractionWouldRefuseIt) {
  // A stored entry whose data no longer matches its CRC; the central directory stays intact.
  const std::string payload(4096, 'p');
  std::string path = MakeZip("crc.zip", {{"image.bin", payload}, {"upgrade.ini", kIni}}, true);
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Finds the stored payload by its first 64 bytes and changes a byte 100 in. The central
  // directory and its recorded CRC stay as they were, so only reading the data reveals the damage,
  // and why must name the entry.
  size_t at = bytes.find(payload.substr(0, 64));
  ASSERT_NE(at, std::string::npos);
  bytes[at + 100] = 'q';
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  TFirmwarePackageInfo info;
  std::string why;
  EXPECT_FALSE(ReadFirmwarePackage(path, info, &why));
  EXPECT_NE(why.find("image.bin"), std::string::npos) << why;
}

TEST(FirmwarePackage, SizeBoundsStopAZipBomb) {
  // 8 MiB of zeros compress to a few KiB; with a 1 MiB bound the archive is refused.
  std::string path = MakeZip("bomb.zip", {{"upgrade.ini", kIni}, {"zeros.bin", std::string(8 << 20, '\0')}});
  TFirmwareLimits limits;
  limits.MaxTotalBytes = 1 << 20;
  TFirmwarePackageInfo info;
  std::string why;
  // The total limit counts uncompressed bytes, since the compressed archive is far under 1 MiB;
  // the default limits let the same archive through.
  EXPECT_FALSE(ReadFirmwarePackage(path, info, &why, limits));
  EXPECT_TRUE(ReadFirmwarePackage(path, info, &why)) << why;
}
