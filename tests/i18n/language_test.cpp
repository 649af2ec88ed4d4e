/*
 * Covers the language list and lookup, choosing a language from the locale, loading per-language
 * files over the built-in string table, and the message-box helpers run against scripted boxes.
 * The current language and strings are global, so tests reset them with InitLanguages("C") or
 * ResetLangStrings. The LanguageFiles fixture writes files named base plus a code into a temporary
 * folder of its own, and switches by setting the index and then loading. Loaded values replace
 * only the keys they name, and what an earlier file set survives a switch.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

#include "i18n/Lang.h"
#include "i18n/Language.h"
#include "i18n/Messages.h"
#include "i18n/ScriptedMessageBoxes.h"

namespace fs = std::filesystem;

TEST(Language, ListOrderAndLookup) {
  InitLanguages("C");
  const char* codes[] = {"ENU", "CHS", "CHT", "DEU", "ESP", "FRA",
                         "ITA", "PTG", "RUS", "TRK", "SKY", "CUS"};
  ASSERT_EQ(LanguageList().size(), std::size(codes));
  for (size_t i = 0; i < std::size(codes); ++i) {
    EXPECT_EQ(LanguageList()[i].Code, codes[i]);
    EXPECT_EQ(LanguageIndexOf(codes[i]), static_cast<int>(i));
  }
  // Codes are looked up ignoring case. PTB is not listed even though WindowsLangAbbr gives it for
  // pt_BR.
  EXPECT_EQ(LanguageIndexOf("deu"), 3);
  EXPECT_EQ(LanguageIndexOf("PTB"), -1);
  EXPECT_EQ(LanguageList()[2].DisplayName, "Chinese (Traditional)");
  // The menu has one code fewer than the list and its own order: FRA is at index 3 here, where DEU
  // is at index 3 of the list.
  EXPECT_EQ(LanguageMenuCodes().size(), 11u);
  EXPECT_EQ(LanguageMenuCodes()[3], "FRA");  // the menu puts French before German
}

TEST(Language, InitialLanguageFromLocale) {
  struct {
    const char* locale;
    const char* abbr;
    const char* current;
  } cases[] = {
      {"de_DE.UTF-8", "DEU", "DEU"}, {"de_AT.UTF-8", "DEA", "ENU"}, {"zh_CN.UTF-8", "CHS", "CHS"},
      {"zh_TW", "CHT", "CHT"},       {"pt_BR.UTF-8", "PTB", "ENU"}, {"pt_PT", "PTG", "PTG"},
      {"es", "ESP", "ESP"},          {"es_ES.UTF-8", "ESP", "ESP"}, {"fr_FR", "FRA", "FRA"},
      {"fr_CA", "FRC", "ENU"},       {"it_IT.UTF-8", "ITA", "ITA"}, {"ru_RU.KOI8-R", "RUS", "RUS"},
      {"tr_TR", "TRK", "TRK"},       {"sk_SK.UTF-8", "SKY", "SKY"}, {"en_US.UTF-8", "ENU", "ENU"},
      {"en_GB", "ENG", "ENU"},       {"sr_RS@latin", "", "ENU"},    {"C", "", "ENU"},
      {"", "", "ENU"},               {"POSIX", "", "ENU"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    // The abbreviation may name no listed language (DEA, PTB, FRC, ENG). For those, and for C,
    // POSIX, empty or unknown locales, InitLanguages settles on ENU; de_AT, for instance, gives
    // DEA and then ENU.
    EXPECT_EQ(WindowsLangAbbr(c.locale), c.abbr);
    InitLanguages(c.locale);
    EXPECT_EQ(CurrLanguage(), c.current);
  }
}

TEST(Language, UserLocaleFollowsPosixPrecedence) {
  auto save = [](const char* n) { const char* v = getenv(n); return v ? std::optional<std::string>(v) : std::nullopt; };
  auto oldAll = save("LC_ALL"), oldMsg = save("LC_MESSAGES"), oldLang = save("LANG");
  setenv("LANG", "fr_FR.UTF-8", 1);
  setenv("LC_MESSAGES", "de_DE.UTF-8", 1);
  setenv("LC_ALL", "", 1);  // set but empty counts as unset
  EXPECT_EQ(UserLocaleName(), "de_DE.UTF-8");
  // 3 is DEU's index in the list, following the de_DE from LC_MESSAGES.
  EXPECT_EQ(GetSystemDefLanguageID(), 3);
  setenv("LC_ALL", "it_IT", 1);
  EXPECT_EQ(UserLocaleName(), "it_IT");
  auto restore = [](const char* n, const std::optional<std::string>& v) {
    if (v) setenv(n, v->c_str(), 1); else unsetenv(n);
  };
  // The EXPECT checks above do not abort, so the restore always runs and later tests see the
  // original locale.
  restore("LC_ALL", oldAll);
  restore("LC_MESSAGES", oldMsg);
  restore("LANG", oldLang);
}

class LanguageFiles : public ::testing::Test {
protected:
  void SetUp() override {
    // The process ID and test name keep parallel runs and tests apart. remove_all clears leftovers
    // from an earlier run.
    dir = fs::temp_directory_path() /
          ("kv_lang_" + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    // base ends in a dot, so Write("DEU") makes "kvdazoviz.DEU", named like the shipped files.
    base = (dir / "kvdazoviz.").string();
    InitLanguages("C");
  }
  void TearDown() override {
    fs::remove_all(dir);
    InitLanguages("C");
  }
  void Write(const std::string& code, const std::string& bytes) {
    std::ofstream(base + code, std::ios::binary) << bytes;
  }
  bool Switch(const std::string& code) {
    // The index changes before the load and stays changed when the load fails, as
    // MissingFileChangesNothing shows.
    SetCurrLanguageIndex(LanguageIndexOf(code));
    return LoadCurrentLanguage(base);
  }
  fs::path dir;
  std::string base;
};

TEST_F(LanguageFiles, OneKeyChangesOnlyThatKey) {
  Write("DEU", "\xEF\xBB\xBF" "APP_ErrorTitle=Fehler\r\n");
  ASSERT_TRUE(Switch("DEU"));
  EXPECT_EQ(LangStr("APP_ErrorTitle"), "Fehler");
  EXPECT_EQ(LangStr("APP_ConfirmTitle"), "Confirm");
  EXPECT_EQ(LangStr("DB_FieldEmptyError"), "Field [%s] can't empty");
  // Display names come from table keys, so they stay English unless the file sets one, as
  // APP_Language_German does below.
  EXPECT_EQ(LanguageList()[3].DisplayName, "German");
  // One entry, for the one key the file held.
  EXPECT_EQ(LanguageResList().size(), 1u);
}

TEST_F(LanguageFiles, KeysIgnoreCaseFirstWinsValuesVerbatim) {
  Write("FRA",
        "\xEF\xBB\xBF"
        "app_errortitle=Erreur\r\n"
        "APP_ERRORTITLE=second\r\n"
        "a line without equals sign\r\n"
        "NOT_A_KEY=ignored\r\n"
        "DM_Btn_Scan= Balayer = tout \r\n"
        "db_fieldemptyerror=Le champ [%s] est vide\r\n"
        "APP_Language_German=Allemand\r\n"
        "App_MainCaption=\r\n");
  ASSERT_TRUE(Switch("FRA"));
  EXPECT_EQ(LangStr("APP_ErrorTitle"), "Erreur");
  EXPECT_EQ(LangStr("DM_Btn_Scan"), " Balayer = tout ");  // no trimming, first '=' splits
  EXPECT_EQ(LangStr("DB_FieldEmptyError"), "Le champ [%s] est vide");
  EXPECT_EQ(LangStr("App_MainCaption"), "");
  // A key that is not in the table is echoed back; the file's NOT_A_KEY line adds nothing.
  EXPECT_EQ(LangStr("NOT_A_KEY"), "NOT_A_KEY");
  EXPECT_EQ(LanguageList()[3].DisplayName, "Allemand");
}

TEST_F(LanguageFiles, EncodingsByByteOrderMark) {
  // UTF-16 LE with its mark; the u-umlaut checks the decoding.
  std::string utf16le = "\xFF\xFE";
  // Each ASCII character followed by a zero byte is one UTF-16 LE code unit. FC 00 is U+00FC,
  // which is expected back as UTF-8 C3 BC.
  for (char c : std::string("APP_ErrorTitle=Gr")) utf16le += std::string{c, '\0'};
  utf16le += std::string("\xFC\x00", 2);  // ü
  Write("DEU", utf16le);
  ASSERT_TRUE(Switch("DEU"));
  EXPECT_EQ(LangStr("APP_ErrorTitle"), "Gr\xC3\xBC");
}

TEST_F(LanguageFiles, SwitchKeepsKeysTheNewFileLacks) {
  // No mark and LF line ends, yet it loads.
  Write("DEU", "DM_Btn_Scan=Suchen\nDM_Btn_Stop=Anhalten\n");
  Write("FRA", "\xEF\xBB\xBF" "DM_Btn_Stop=Arr\xC3\xAAter\n");
  ASSERT_TRUE(Switch("DEU"));
  ASSERT_TRUE(Switch("FRA"));
  EXPECT_EQ(LangStr("DM_Btn_Scan"), "Suchen");
  EXPECT_EQ(LangStr("DM_Btn_Stop"), "Arr\xC3\xAAter");
}

TEST_F(LanguageFiles, MissingFileChangesNothing) {
  Write("DEU", "APP_ErrorTitle=Fehler\n");
  ASSERT_TRUE(Switch("DEU"));
  fs::remove(base + "DEU");
  EXPECT_FALSE(Switch("ITA"));
  EXPECT_EQ(CurrLanguage(), "ITA");
  EXPECT_EQ(LangStr("APP_ErrorTitle"), "Fehler");
  EXPECT_EQ(LanguageResList().size(), 1u);  // the list of the last file read stays
  // A directory under the file's name fails to load just as a missing file does.
  fs::create_directories(base + "RUS");     // a folder is not a language file
  EXPECT_FALSE(Switch("RUS"));
}

TEST_F(LanguageFiles, LoadLangValueSetsOnlyPresentKeys) {
  Write("CUS", "APP_Btn_OK=Okay\n");
  ASSERT_TRUE(LoadLanguageRes(base + "CUS"));
  std::string a = "old", b = "old";
  // Found case-insensitively, so a overwrites; a key absent from the loaded file leaves b as it
  // was.
  LoadLangValue(a, "app_btn_ok");
  LoadLangValue(b, "APP_Btn_Cancel");
  EXPECT_EQ(a, "Okay");
  EXPECT_EQ(b, "old");
}

TEST(Messages, ErrorMsgShowsThenAbortsAndTheHandlerSwallowsIt) {
  ResetLangStrings();
  TScriptedMessageBoxes boxes;
  TMessageBoxesGuard guard(boxes);
  int steps = 0;
  // ErrorMsg records its box and then throws, so the second ++steps never runs. RunUserCommand
  // catches the throw and returns false.
  EXPECT_FALSE(RunUserCommand([&] {
    ++steps;
    ErrorMsg("Invalid IP");
    ++steps;
  }));
  EXPECT_EQ(steps, 1);
  ASSERT_EQ(boxes.Records().size(), 1u);
  EXPECT_EQ(boxes.Records()[0].Kind, TMsgBoxKind::Error);
  EXPECT_EQ(boxes.Records()[0].Title, "Error");

  // Any other exception shows its message in the error box; the program goes on.
  EXPECT_FALSE(RunUserCommand([] { throw std::runtime_error("disk full"); }));
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Invalid IP", "disk full"}));
  // True only when the command finishes without throwing.
  EXPECT_TRUE(RunUserCommand([] {}));
}

TEST(Messages, QuestionsAnswerFromTheQueueThenNoOrCancel) {
  TScriptedMessageBoxes boxes;
  TMessageBoxesGuard guard(boxes);
  boxes.QueueAnswer(TYNCAnswer::Yes);
  boxes.QueueAnswer(TYNCAnswer::No);
  boxes.QueueAnswer(TYNCAnswer::Yes);
  // Answers are used in order across GetYN and GetYNC. Once the queue is empty, GetYN gives false
  // and GetYNC gives Cancel.
  EXPECT_TRUE(GetYN("a"));
  EXPECT_EQ(GetYNC("b"), TYNCAnswer::No);
  EXPECT_EQ(GetYNC("c"), TYNCAnswer::Yes);
  EXPECT_FALSE(GetYN("d"));
  EXPECT_EQ(GetYNC("e"), TYNCAnswer::Cancel);
  MsgBox("f");
  EXPECT_EQ(boxes.Records().back().Kind, TMsgBoxKind::Message);
  EXPECT_EQ(boxes.Records().back().Title, "");
  // Records()[0] is the box for "a": questions carry the "Confirm" title, while MsgBox has none.
  EXPECT_EQ(boxes.Records()[0].Title, "Confirm");
}
