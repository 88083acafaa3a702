#pragma once

#include "support/MediaFile.h"
#include "support/TempDir.h"

#include <string>

// Streams made with GStreamer's own test sources, each sounding its own
// tone, for a test's server to serve.

// A second of `frequency` as MP3: a radio's stream is it, sent again and
// again. Empty if it could not be made.
inline std::string Mp3Tone(int frequency)
{
    const std::string file = "tone" + std::to_string(frequency) + ".mp3";
    if (!MakeMedia("audiotestsrc num-buffers=44 freq=" + std::to_string(frequency) +
                       " ! audioconvert ! lamemp3enc ! filesink location=" + file,
                   file))
        return "";
    return ReadBytes(file);
}

// Seven seconds of `frequency` as AAC in MPEG-TS, one file served as
// `name`, and what lists it in four parts (byte ranges): an HLS media
// playlist without its end (live; add "#EXT-X-ENDLIST\n" for one on
// demand) and a DASH manifest. (GStreamer's own HLS writer stops at its end
// only now and then.) Empty if the sound could not be made.
struct SegmentedSound {
    std::string ts;
    std::string hls;
    std::string dash;
};

inline SegmentedSound MakeSegmentedSound(int frequency, const std::string& name = "sound.ts")
{
    const std::string file = "sound" + std::to_string(frequency) + ".ts";
    if (!MakeMedia("audiotestsrc num-buffers=300 freq=" + std::to_string(frequency) +
                       " ! audioconvert ! avenc_aac ! aacparse ! mpegtsmux ! filesink location=" + file,
                   file))
        return {};
    SegmentedSound sound{ReadBytes(file), {}, {}};
    constexpr std::size_t kParts = 4, kPacket = 188;
    const std::size_t part = sound.ts.size() / kPacket / kParts * kPacket;
    sound.hls = "#EXTM3U\n#EXT-X-VERSION:4\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n";
    std::string segments;
    for (std::size_t i = 0; i < kParts; ++i) {
        const std::size_t from = i * part, length = i + 1 < kParts ? part : sound.ts.size() - from;
        sound.hls += "#EXTINF:1.74,\n#EXT-X-BYTERANGE:" + std::to_string(length) + "@" +
                     std::to_string(from) + "\n" + name + "\n";
        segments += "<SegmentURL mediaRange='" + std::to_string(from) + "-" +
                    std::to_string(from + length - 1) + "'/>";
    }
    sound.dash =
        "<?xml version='1.0'?><MPD xmlns='urn:mpeg:dash:schema:mpd:2011' type='static' "
        "profiles='urn:mpeg:dash:profile:full:2011' mediaPresentationDuration='PT6.9S' "
        "minBufferTime='PT1S'><Period><AdaptationSet mimeType='video/mp2t' contentType='audio'>"
        "<Representation id='sound' bandwidth='160000' codecs='mp4a.40.2'><BaseURL>" +
        name + "</BaseURL><SegmentList timescale='100' duration='174'>" + segments +
        "</SegmentList></Representation></AdaptationSet></Period></MPD>";
    return sound;
}
