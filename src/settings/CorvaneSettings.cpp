#include "settings/CorvaneSettings.h"

#include "settings/IniFile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <variant>

namespace corvane {
namespace {

constexpr const char* General = "Corvane_General";
constexpr const char* Schedule = "Corvane_Schedule";
constexpr const char* Audio = "Corvane_Audio";
constexpr const char* AudioRack = "Corvane_AudioRack";
constexpr const char* Grid = "Corvane_MainScheduleGrid";
constexpr const char* System = "Corvane_System";
constexpr const char* NowPlayingSection = "Corvane_NowPlaying";
constexpr const char* StreamSection = "Corvane_Stream";
constexpr const char* SilenceSection = "Corvane_Silence";
constexpr const char* Library = "Corvane_Library";

// Font-style keys add a style when true and never take one away.
enum class KeyKind { Plain, AddsStyle };

template <typename S>
using FieldOf =
    std::variant<bool S::*, int32_t S::*, std::string S::*, double S::*, std::optional<double> S::*>;

// Decimal numbers with a point whatever the locale; nothing for a missing
// or unreadable value.
std::optional<double> ReadNumber(const IniFile& ini, const char* section, const char* key) {
    const std::string text = ini.ReadString(section, key, "");
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

std::string NumberText(double value) {
    char buffer[32];
    const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, ptr) : std::string();
}

template <typename S> struct KeyOf {
    const char* section;
    const char* key;
    FieldOf<S> field;
    KeyKind kind = KeyKind::Plain;
};

template <typename S> void ReadKey(const IniFile& ini, const KeyOf<S>& k, S& into) {
    std::visit(
        [&](auto member) {
            using T = std::remove_cvref_t<decltype(into.*member)>;
            if constexpr (std::is_same_v<T, bool>) {
                const bool value = ini.ReadBool(k.section, k.key, into.*member);
                into.*member = k.kind == KeyKind::AddsStyle ? (into.*member || value) : value;
            } else if constexpr (std::is_same_v<T, int32_t>) {
                into.*member = ini.ReadInteger(k.section, k.key, into.*member);
            } else if constexpr (std::is_same_v<T, double>) {
                into.*member = ReadNumber(ini, k.section, k.key).value_or(into.*member);
            } else if constexpr (std::is_same_v<T, std::optional<double>>) {
                // A missing key keeps the current value; an empty one (or
                // one not a number) follows the general value again.
                constexpr const char* missing = "\x01";
                if (ini.ReadString(k.section, k.key, missing) != missing)
                    into.*member = ReadNumber(ini, k.section, k.key);
            } else {
                into.*member = ini.ReadString(k.section, k.key, into.*member);
            }
        },
        k.field);
}

template <typename S> void WriteKey(IniFile& ini, const KeyOf<S>& k, const S& from) {
    std::visit(
        [&](auto member) {
            using T = std::remove_cvref_t<decltype(from.*member)>;
            if constexpr (std::is_same_v<T, bool>)
                ini.WriteBool(k.section, k.key, from.*member);
            else if constexpr (std::is_same_v<T, int32_t>)
                ini.WriteInteger(k.section, k.key, from.*member);
            else if constexpr (std::is_same_v<T, double>)
                ini.WriteString(k.section, k.key, NumberText(from.*member));
            else if constexpr (std::is_same_v<T, std::optional<double>>)
                ini.WriteString(k.section, k.key, from.*member ? NumberText(*(from.*member)) : "");
            else
                ini.WriteString(k.section, k.key, from.*member);
        },
        k.field);
}

using S = CorvaneSettings;

// The keys before the grid's, in the order they are read.
const KeyOf<S> LeadingKeys[] = {
    {General, "WelcomeDone", &S::WelcomeDone},
    {Schedule, "AutoLoadLastSchedule", &S::AutoLoadLastSchedule},
    {Schedule, "LastScheduleLocation", &S::LastScheduleLocation},
    {Schedule, "AutoStartSchedule", &S::AutoStartSchedule},
    {Audio, "ExternalAudioPreviewer", &S::ExternalAudioPreviewer},
    {General, "StatisticsTracking", &S::StatisticsTracking},
    {AudioRack, "AudioRackPlayList", &S::AudioRackPlayList},
};

const KeyOf<GridAppearance> GridKeys[] = {
    {Grid, "ShowGridLines", &GridAppearance::showGridLines},
    {Grid, "Color", &GridAppearance::color},
    {Grid, "ShowHeader", &GridAppearance::showHeader},
    {Grid, "HeaderColor", &GridAppearance::headerColor},
};

// Each of the grid's two fonts, under its prefix ("" or "Header").
const KeyOf<GridFont> FontKeys[] = {
    {Grid, "FontName", &GridFont::name},
    {Grid, "FontSize", &GridFont::size},
    {Grid, "FontColor", &GridFont::color},
    {Grid, "FontStyleBold", &GridFont::bold, KeyKind::AddsStyle},
    {Grid, "FontStyleItalic", &GridFont::italic, KeyKind::AddsStyle},
    {Grid, "FontStyleUnderline", &GridFont::underline, KeyKind::AddsStyle},
    {Grid, "FontStyleStrikeout", &GridFont::strikeout, KeyKind::AddsStyle},
};

const KeyOf<S> TrailingKeys[] = {
    {General, "AutoGetCommercials", &S::AutoGetCommercials},
    {General, "AutoCrossFade", &S::AutoCrossFade},
    {General, "DisplayClock", &S::DisplayClock},
    {Schedule, "LoopScheduleContinuously", &S::LoopScheduleContinuously},
    {Schedule, "AttemptResumeOnAudioError", &S::AttemptResumeOnAudioError},
    {System, "FadeOutDefault", &S::FadeOutDefault},
    {System, "FadeInDefault", &S::FadeInDefault},
    {System, "FadeOutCommercial", &S::FadeOutCommercial},
    {General, "FileBrowseDefaultDirectory", &S::FileBrowseDefaultDirectory},
    // Long read as "PlayListDefaultDirectory" and written with this spelling;
    // names match without regard to case, so both are this one key.
    {General, "PlaylistDefaultDirectory", &S::PlayListDefaultDirectory},
    {Audio, "PreviewDevice", &S::PreviewDevice},
    {System, "OutputBuffers", &S::OutputBuffers},
    {Audio, "LoudnessNormalise", &S::LoudnessNormalise},
    {Audio, "LoudnessTarget", &S::LoudnessTarget},
    {Audio, "TruePeakCeiling", &S::TruePeakCeiling},
    {Audio, "CommercialLoudnessTarget", &S::CommercialLoudnessTarget},
    {Audio, "CartLoudnessTarget", &S::CartLoudnessTarget},
    {Audio, "UseCuePoints", &S::UseCuePoints},
    {Audio, "CueLevel", &S::CueLevel},
    {Audio, "SegueLevel", &S::SegueLevel},
};

const KeyOf<NowPlayingSettings> NowPlayingKeys[] = {
    {NowPlayingSection, "File", &NowPlayingSettings::File},
    {NowPlayingSection, "Template", &NowPlayingSettings::Template},
    {NowPlayingSection, "UdpTarget", &NowPlayingSettings::UdpTarget},
    {NowPlayingSection, "AnnounceCategories", &NowPlayingSettings::AnnounceCategories},
    {NowPlayingSection, "SilentCategories", &NowPlayingSettings::SilentCategories},
    {NowPlayingSection, "StationText", &NowPlayingSettings::StationText},
};

const KeyOf<SilenceSettings> SilenceKeys[] = {
    {SilenceSection, "ThresholdDbfs", &SilenceSettings::ThresholdDbfs},
    {SilenceSection, "DelayMs", &SilenceSettings::DelayMs},
};

const KeyOf<StreamSettings> StreamKeys[] = {
    {StreamSection, "Enabled", &StreamSettings::Enabled},
    {StreamSection, "Host", &StreamSettings::Host},
    {StreamSection, "Port", &StreamSettings::Port},
    {StreamSection, "Mount", &StreamSettings::Mount},
    {StreamSection, "User", &StreamSettings::User},
    {StreamSection, "Password", &StreamSettings::Password},
    {StreamSection, "Format", &StreamSettings::Format},
    {StreamSection, "Bitrate", &StreamSettings::Bitrate},
};

template <typename S2> KeyOf<S2> Prefixed(const KeyOf<S2>& k, const std::string& name) {
    return {k.section, name.c_str(), k.field, k.kind};
}

// Visits the grid's keys in the file's order: lines, colour, font, header,
// header colour, header font.
template <typename OnGrid, typename OnFont> void ForEachGridKey(OnGrid&& onGrid, OnFont&& onFont) {
    onGrid(GridKeys[0]);
    onGrid(GridKeys[1]);
    for (const auto& k : FontKeys)
        onFont(k, std::string(k.key), &GridAppearance::font);
    onGrid(GridKeys[2]);
    onGrid(GridKeys[3]);
    for (const auto& k : FontKeys)
        onFont(k, std::string("Header") + k.key, &GridAppearance::headerFont);
}

} // namespace

CorvaneSettings CorvaneSettings::Defaults(const std::filesystem::path& programFolder) {
    CorvaneSettings s;
    s.FileBrowseDefaultDirectory = programFolder.string();
    s.PlayListDefaultDirectory = (programFolder / "PlayLists").string();
    return s;
}

CorvaneSettings ReadSettings(const IniFile& ini, const CorvaneSettings& current) {
    CorvaneSettings s = current;
    for (const auto& k : LeadingKeys)
        ReadKey(ini, k, s);
    ForEachGridKey([&](const KeyOf<GridAppearance>& k) { ReadKey(ini, k, s.Grid); },
                   [&](const KeyOf<GridFont>& k, const std::string& name, GridFont GridAppearance::*font) {
                       ReadKey(ini, Prefixed(k, name), s.Grid.*font);
                   });
    for (const auto& k : TrailingKeys)
        ReadKey(ini, k, s);
    for (const auto& k : NowPlayingKeys)
        ReadKey(ini, k, s.NowPlaying);
    for (const auto& k : StreamKeys)
        ReadKey(ini, k, s.Stream);
    for (const auto& k : SilenceKeys)
        ReadKey(ini, k, s.Silence);
    s.LibraryServer = ini.ReadString(Library, "Server", s.LibraryServer);
    return s;
}

void WriteSettings(IniFile& ini, const CorvaneSettings& settings) {
    for (const auto& k : LeadingKeys)
        WriteKey(ini, k, settings);
    ForEachGridKey([&](const KeyOf<GridAppearance>& k) { WriteKey(ini, k, settings.Grid); },
                   [&](const KeyOf<GridFont>& k, const std::string& name, GridFont GridAppearance::*font) {
                       WriteKey(ini, Prefixed(k, name), settings.Grid.*font);
                   });
    for (const auto& k : TrailingKeys)
        WriteKey(ini, k, settings);
    for (const auto& k : NowPlayingKeys)
        WriteKey(ini, k, settings.NowPlaying);
    for (const auto& k : StreamKeys)
        WriteKey(ini, k, settings.Stream);
    for (const auto& k : SilenceKeys)
        WriteKey(ini, k, settings.Silence);
    // A console that never shared its library keeps its file as it was.
    constexpr const char* missing = "\x01";
    if (!settings.LibraryServer.empty() || ini.ReadString(Library, "Server", missing) != missing)
        ini.WriteString(Library, "Server", settings.LibraryServer);
}

bool SettingsHoldPassword(const CorvaneSettings& settings) {
    return !settings.Stream.Password.empty() || ServerTextHasPassword(settings.LibraryServer);
}

bool ServerTextHasPassword(std::string_view server) {
    std::string lower(server);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.find("password") != std::string::npos)
        return true;
    // postgresql://user:secret@host/…: a colon in the part before '@'.
    const size_t scheme = lower.find("://");
    if (scheme == std::string::npos)
        return false;
    const size_t at = lower.find('@', scheme + 3);
    const size_t slash = lower.find('/', scheme + 3);
    if (at == std::string::npos || (slash != std::string::npos && slash < at))
        return false;
    return lower.substr(scheme + 3, at - scheme - 3).find(':') != std::string::npos;
}

} // namespace corvane
