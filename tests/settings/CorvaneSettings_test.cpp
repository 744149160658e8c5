#include "settings/CorvaneSettings.h"
#include "settings/IniFile.h"

#include <functional>
#include <gtest/gtest.h>

namespace corvane {
namespace {

const std::filesystem::path Folder = "/opt/corvane";

CorvaneSettings Reload(const CorvaneSettings& s) {
    IniFile ini;
    WriteSettings(ini, s);
    return ReadSettings(IniFile::Parse(ini.Text()), CorvaneSettings::Defaults(Folder));
}

TEST(CorvaneSettings, AnEmptyFileGivesExactlyTheDefaults) {
    const CorvaneSettings s = ReadSettings(IniFile(), CorvaneSettings::Defaults(Folder));
    EXPECT_FALSE(s.WelcomeDone);
    EXPECT_FALSE(s.AutoLoadLastSchedule);
    EXPECT_EQ(s.LastScheduleLocation, "");
    EXPECT_FALSE(s.AutoStartSchedule);
    EXPECT_FALSE(s.ExternalAudioPreviewer);
    EXPECT_TRUE(s.StatisticsTracking);
    EXPECT_EQ(s.AudioRackPlayList, "");
    EXPECT_FALSE(s.Grid.showGridLines);
    EXPECT_EQ(s.Grid.color, 16774632);
    EXPECT_EQ(s.Grid.font, (GridFont{"MS Sans Serif", 8, 0}));
    EXPECT_TRUE(s.Grid.showHeader);
    EXPECT_EQ(s.Grid.headerColor, -2147483633);
    EXPECT_EQ(s.Grid.headerFont, (GridFont{"MS Sans Serif", 8, -2147483640}));
    EXPECT_TRUE(s.AutoGetCommercials);
    EXPECT_FALSE(s.AutoCrossFade);
    EXPECT_TRUE(s.DisplayClock);
    EXPECT_FALSE(s.LoopScheduleContinuously);
    EXPECT_TRUE(s.AttemptResumeOnAudioError);
    EXPECT_EQ(s.FadeOutDefault, 5000);
    EXPECT_EQ(s.FadeInDefault, 5000);
    EXPECT_EQ(s.FadeOutCommercial, 500);
    EXPECT_EQ(s.FileBrowseDefaultDirectory, "/opt/corvane");
    EXPECT_EQ(s.PlayListDefaultDirectory, "/opt/corvane/PlayLists");
    EXPECT_EQ(s.OutputBuffers, 64);
}

TEST(CorvaneSettings, EveryValueSurvivesASaveAndReload) {
    const std::function<void(CorvaneSettings&)> changes[] = {
        [](auto& s) { s.WelcomeDone = true; },
        [](auto& s) { s.AutoLoadLastSchedule = true; },
        [](auto& s) { s.LastScheduleLocation = "/shows/morning show.wsl"; },
        [](auto& s) { s.AutoStartSchedule = true; },
        [](auto& s) { s.ExternalAudioPreviewer = true; },
        [](auto& s) { s.StatisticsTracking = false; },
        [](auto& s) { s.AudioRackPlayList = "/racks/jingles.rck"; },
        [](auto& s) { s.Grid.showGridLines = true; },
        [](auto& s) { s.Grid.color = RgbColor(1, 2, 3); },
        [](auto& s) {
            s.Grid.font = GridFont{"DejaVu Sans", 11, RgbColor(255, 0, 0), true, true, true, true};
        },
        [](auto& s) { s.Grid.showHeader = false; },
        [](auto& s) { s.Grid.headerColor = SystemColor(5); },
        [](auto& s) { s.Grid.headerFont = GridFont{"Arial", 14, SystemColor(7), false, true, false, true}; },
        [](auto& s) { s.AutoGetCommercials = false; },
        [](auto& s) { s.AutoCrossFade = true; },
        [](auto& s) { s.DisplayClock = false; },
        [](auto& s) {
            s.AttemptResumeOnAudioError = false;
            s.LoopScheduleContinuously = true;
        },
        [](auto& s) {
            s.FadeOutDefault = 0;
            s.FadeInDefault = 2147483647;
            s.FadeOutCommercial = -1;
        },
        [](auto& s) { s.FileBrowseDefaultDirectory = std::string(2047, 'f'); },
        [](auto& s) { s.PlayListDefaultDirectory = "/lists"; },
        [](auto& s) { s.OutputBuffers = 8; },
        [](auto& s) {
            s.LoudnessNormalise = true;
            s.LoudnessTarget = -16.5;
            s.TruePeakCeiling = -2;
            s.CommercialLoudnessTarget = -20.25;
            s.CartLoudnessTarget = -18;
        },
        [](auto& s) {
            s.UseCuePoints = true;
            s.CueLevel = -48;
            s.SegueLevel = -12.5;
        },
        [](auto& s) {
            s.NowPlaying = {"/var/www/now.txt", "%title%\\n%artist%", "127.0.0.1:5555", "Pop;Rock", "Ads",
                            "Radio Corvane"};
        },
        [](auto& s) { s.Stream = {true, "stream.example", 8080, "/live", "dj", "p=w;d", "opus", 96}; },
        [](auto& s) {
            s.Silence = {-42.5, 20000};
        },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        CorvaneSettings s = CorvaneSettings::Defaults(Folder);
        changes[i](s);
        EXPECT_EQ(Reload(s), s) << "change " << i;
    }
}

TEST(CorvaneSettings, ThePlayListFolderIsOneKeyUnderBothSpellings) {
    IniFile ini = IniFile::Parse("[Corvane_General]\nPlayListDefaultDirectory=/old\n");
    EXPECT_EQ(ReadSettings(ini, CorvaneSettings::Defaults(Folder)).PlayListDefaultDirectory, "/old");
    CorvaneSettings s = CorvaneSettings::Defaults(Folder);
    s.PlayListDefaultDirectory = "/new";
    WriteSettings(ini, s);
    const std::string text = ini.Text();
    EXPECT_EQ(text.find("/old"), std::string::npos);
    EXPECT_NE(text.find("PlaylistDefaultDirectory=/new\n"), std::string::npos);
    EXPECT_EQ(text.find("PlayListDefaultDirectory"), std::string::npos);
}

TEST(CorvaneSettings, AFalseStyleKeyNeverRemovesAStyleTheGridAlreadyHas) {
    CorvaneSettings current = CorvaneSettings::Defaults(Folder);
    current.Grid.font.bold = true;
    const IniFile ini = IniFile::Parse("[Corvane_MainScheduleGrid]\nFontStyleBold=0\nFontStyleItalic=1\n"
                                       "HeaderFontStyleUnderline=1\n");
    const CorvaneSettings s = ReadSettings(ini, current);
    EXPECT_TRUE(s.Grid.font.bold);
    EXPECT_TRUE(s.Grid.font.italic);
    EXPECT_TRUE(s.Grid.headerFont.underline);
    EXPECT_FALSE(s.Grid.headerFont.bold);
}

TEST(CorvaneSettings, BadValuesFallBackToDefaultsAndOtherLinesSurvive) {
    using namespace std::string_literals;
    const std::string damaged = "garbage \x00\x01\x02 line\n"
                                "[corvane_system]\n"
                                "FadeOutDefault=99999999999999\n"
                                "FadeInDefault=0x7D0\n"
                                "FadeOutCommercial=fast\n"
                                "FadeOutCommercial=250\n"
                                "[CORVANE_GENERAL]\n"
                                "DisplayClock=\xff\xfe\n"
                                "AutoCrossFade=3\n"
                                "[Station]\n"
                                "Name=KXYZ\n"s;
    IniFile ini = IniFile::Parse(damaged);
    const CorvaneSettings s = ReadSettings(ini, CorvaneSettings::Defaults(Folder));
    EXPECT_EQ(s.FadeOutDefault, 5000);
    EXPECT_EQ(s.FadeInDefault, 2000);
    EXPECT_EQ(s.FadeOutCommercial, 500) << "the first of duplicate keys counts";
    EXPECT_TRUE(s.DisplayClock);
    EXPECT_TRUE(s.AutoCrossFade);

    WriteSettings(ini, s);
    const std::string text = ini.Text();
    EXPECT_EQ(text.rfind("garbage \x00\x01\x02 line\n"s, 0), 0u);
    EXPECT_NE(text.find("[Station]\nName=KXYZ\n"), std::string::npos);
    EXPECT_NE(text.find("FadeOutCommercial=250\n"), std::string::npos);
    EXPECT_EQ(ReadSettings(IniFile::Parse(text), CorvaneSettings::Defaults(Folder)), s);
}

// Loudness figures are decimal numbers with a point in any locale; an empty
// target of commercials or carts follows the general target, and an
// unreadable one keeps the default.
TEST(CorvaneSettings, LoudnessValuesReadAsNumbersAndEmptyTargetsFollowTheGeneralOne) {
    const IniFile ini = IniFile::Parse("[Corvane_Audio]\nLoudnessNormalise=1\nLoudnessTarget=-18.5\n"
                                       "TruePeakCeiling=loud\nCommercialLoudnessTarget=\n"
                                       "CartLoudnessTarget=-14\nCueLevel=-45.0\n");
    const CorvaneSettings s = ReadSettings(ini, CorvaneSettings::Defaults(Folder));
    EXPECT_TRUE(s.LoudnessNormalise);
    EXPECT_DOUBLE_EQ(s.LoudnessTarget, -18.5);
    EXPECT_DOUBLE_EQ(s.TruePeakCeiling, -1);
    EXPECT_FALSE(s.CommercialLoudnessTarget);
    EXPECT_EQ(s.CartLoudnessTarget, -14.0);
    EXPECT_DOUBLE_EQ(s.CueLevel, -45);
    EXPECT_DOUBLE_EQ(s.SegueLevel, -15);
    EXPECT_FALSE(s.UseCuePoints);
}

TEST(CorvaneSettings, AnEmptyFileHoldsEveryKeyAfterSaving) {
    IniFile ini;
    WriteSettings(ini, CorvaneSettings::Defaults(Folder));
    const std::string keys[] = {
        "WelcomeDone",
        "AutoLoadLastSchedule",
        "LastScheduleLocation",
        "AutoStartSchedule",
        "ExternalAudioPreviewer",
        "StatisticsTracking",
        "AudioRackPlayList",
        "ShowGridLines",
        "Color",
        "FontName",
        "FontSize",
        "FontColor",
        "FontStyleBold",
        "FontStyleItalic",
        "FontStyleUnderline",
        "FontStyleStrikeout",
        "ShowHeader",
        "HeaderColor",
        "HeaderFontName",
        "HeaderFontSize",
        "HeaderFontColor",
        "HeaderFontStyleBold",
        "HeaderFontStyleItalic",
        "HeaderFontStyleUnderline",
        "HeaderFontStyleStrikeout",
        "AutoGetCommercials",
        "AutoCrossFade",
        "DisplayClock",
        "LoopScheduleContinuously",
        "AttemptResumeOnAudioError",
        "FadeOutDefault",
        "FadeInDefault",
        "FadeOutCommercial",
        "FileBrowseDefaultDirectory",
        "PlaylistDefaultDirectory",
        "OutputBuffers",
        "LoudnessNormalise",
        "LoudnessTarget",
        "TruePeakCeiling",
        "CommercialLoudnessTarget",
        "CartLoudnessTarget",
        "UseCuePoints",
        "CueLevel",
        "SegueLevel",
    };
    const std::string text = ini.Text();
    for (const auto& key : keys)
        EXPECT_NE(text.find("\n" + key + "="), std::string::npos) << key;
    EXPECT_NE(text.find("HeaderColor=-2147483633\n"), std::string::npos);
    EXPECT_NE(text.find("Color=16774632\n"), std::string::npos);
}

// A console that never shared its library writes its file as before.
TEST(CorvaneSettings, TheLibraryServerIsWrittenOnlyOnceSet) {
    IniFile plain;
    WriteSettings(plain, CorvaneSettings::Defaults(Folder));
    EXPECT_EQ(plain.Text().find("Corvane_Library"), std::string::npos);
    CorvaneSettings shared = CorvaneSettings::Defaults(Folder);
    shared.LibraryServer = "postgresql://corvane@studio-db/corvane";
    EXPECT_EQ(Reload(shared).LibraryServer, shared.LibraryServer);
    // Once in the file, emptying it is written too.
    IniFile ini;
    WriteSettings(ini, shared);
    WriteSettings(ini, CorvaneSettings::Defaults(Folder));
    EXPECT_EQ(ReadSettings(ini, shared).LibraryServer, "");
}

TEST(CorvaneSettings, APasswordInTheLibraryServerIsSeen) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"postgresql://corvane@studio-db/corvane", false},
        {"postgresql://corvane:secret@studio-db/corvane", true},
        {"postgres://studio-db:5432/corvane", false},
        {"host=studio-db user=corvane password=secret", true},
        {"host=studio-db user=corvane", false},
        {"postgresql://studio-db/corvane?password=secret", true},
    };
    for (const auto& [text, secret] : cases)
        EXPECT_EQ(ServerTextHasPassword(text), secret) << text;
}

// What the file holds comes back from a read and a save exactly: a template
// of 105,009 characters, a mount of 2,049, a password with a carriage return
// inside (written by hand). Nothing is cut, nothing is changed.
TEST(CorvaneSettings, ValuesOfAnyLengthAndOddCharactersSurviveAReadAndASaveExactly) {
    const std::string longTemplate = "%title% " + std::string(105001, 't');
    const std::string longMount = "/" + std::string(2048, 'm');
    const std::string text = "[Corvane_NowPlaying]\nTemplate=" + longTemplate +
                             "\n[Corvane_Stream]\nEnabled=1\nMount=" + longMount + "\nPassword=se\rcret\n";
    const IniFile ini = IniFile::Parse(text);
    const CorvaneSettings read = ReadSettings(ini, CorvaneSettings::Defaults(Folder));
    EXPECT_EQ(read.NowPlaying.Template.size(), 105009u);
    EXPECT_EQ(read.NowPlaying.Template, longTemplate);
    EXPECT_EQ(read.Stream.Mount, longMount);
    EXPECT_EQ(read.Stream.Password, "se\rcret");
    IniFile saved = ini;
    WriteSettings(saved, read);
    const IniFile back = IniFile::Parse(saved.Text());
    EXPECT_EQ(back.ReadString("Corvane_NowPlaying", "Template", ""), longTemplate);
    EXPECT_EQ(back.ReadString("Corvane_Stream", "Mount", ""), longMount);
    EXPECT_NE(saved.Text().find("Password=se\rcret\n"), std::string::npos) << "the line kept byte for byte";
    EXPECT_EQ(ReadSettings(back, CorvaneSettings::Defaults(Folder)), read);
}

} // namespace
} // namespace corvane
