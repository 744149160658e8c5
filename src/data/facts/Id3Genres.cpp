#include "data/facts/Id3Genres.h"

#include <array>

namespace corvane {

namespace {

// Numbered from 0; 30 and 84 both read "Fusion", and the spellings are the
// ones the library has always stored.
constexpr std::array<const char*, Id3GenreCount> Genres = {
    "Blues",          "Classic Rock",     "Country",          "Dance",
    "Disco",          "Funk",             "Grunge",           "Hip-Hop",
    "Jazz",           "Metal",            "New Age",          "Oldies",
    "Other",          "Pop",              "R&B",              "Rap",
    "Reggae",         "Rock",             "Techno",           "Industrial",
    "Alternative",    "Ska",              "Death Metal",      "Pranks",
    "Soundtrack",     "Euro-Techno",      "Ambient",          "Trip-Hop",
    "Vocal",          "Jazz+Funk",        "Fusion",           "Trance",
    "Classical",      "Instrumental",     "Acid",             "House",
    "Game",           "Sound Clip",       "Gospel",           "Noise",
    "Alt. Rock",      "Bass",             "Soul",             "Punk",
    "Space",          "Meditative",       "Instrumental Pop", "Instrumental Rock",
    "Ethnic",         "Gothic",           "Darkwave",         "Techno-Industrial",
    "Electronic",     "Pop-Folk",         "Eurodance",        "Dream",
    "Southern Rock",  "Comedy",           "Cult",             "Gangsta",
    "Top 40",         "Christian Rap",    "Pop/Funk",         "Jungle",
    "Native American", "Cabaret",         "New Wave",         "Psychadelic",
    "Rave",           "Showtunes",        "Trailer",          "Lo-Fi",
    "Tribal",         "Acid Punk",        "Acid Jazz",        "Polka",
    "Retro",          "Musical",          "Rock & Roll",      "Hard Rock",
    "Folk",           "Folk/Rock",        "National Folk",    "Swing",
    "Fusion",         "Bebob",            "Latin",            "Revival",
    "Celtic",         "Bluegrass",        "Avantgarde",       "Gothic Rock",
    "Progressive Rock", "Psychedelic Rock", "Symphonic Rock", "Slow Rock",
    "Big Band",       "Chorus",           "Easy Listening",   "Acoustic",
    "Humour",         "Speech",           "Chanson",          "Opera",
    "Chamber Music",  "Sonata",           "Symphony",         "Booty Bass",
    "Primus",         "Porn Groove",      "Satire",           "Slow Jam",
    "Club",           "Tango",            "Samba",            "Folklore",
    "Ballad",         "Power Ballad",     "Rhythmic Soul",    "Freestyle",
    "Duet",           "Punk Rock",        "Drum Solo",        "A capella",
    "Euro-House",     "Dance Hall",
};

} // namespace

std::string Id3GenreName(int number) {
    if (number < 0 || number >= Id3GenreCount)
        return {};
    return Genres[static_cast<size_t>(number)];
}

} // namespace corvane
