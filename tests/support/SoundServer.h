#pragma once

#include "support/PrivateBus.h"

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The sound stacks a desktop runs: PipeWire with WirePlumber and its
// PulseAudio server (GNOME's), or PulseAudio itself.
enum class SoundStack { PipeWire, PulseAudio };

const char* NameOf(SoundStack stack);

// A sound server of the test's own, with a null sink as its default and a
// recorder on what that sink plays. Its runtime, state and configuration
// folders and its session bus are its own (nothing of the host's sound
// server is read or touched), its processes die with the test process even
// one that crashed, and the destructor ends them and removes the folders.
// While it lives, PULSE_SERVER points the test's processes (the engine's web
// processes among them, whose sandbox lets that socket in) at it.
//
// The recording is 8000 samples a second, mono; a position in it is a
// sample count, and what a test hears is a tone's frequency, told by a
// Goertzel filter over blocks of 50 ms.
class SoundServer {
public:
    static constexpr std::size_t kRate = 8000;
    static constexpr std::size_t kBlock = kRate / 20;

    explicit SoundServer(SoundStack stack);
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Everything is up, and the recorder has begun to record; when not,
    // Failure() says what did not start.
    bool Ready() const { return failure_.empty(); }
    const std::string& Failure() const { return failure_; }
    SoundStack Stack() const { return stack_; }

    // Samples recorded so far (reads what the recorder has written).
    std::size_t Recorded();
    // The start of the first block from `from` on where `frequency` is heard.
    std::optional<std::size_t> FirstHeard(double frequency, std::size_t from);
    // The blocks wholly within [from, to) where `frequency` is heard.
    std::size_t BlocksHeard(double frequency, std::size_t from, std::size_t to);
    // The blocks wholly within [from, to) that hold any sound at all.
    std::size_t BlocksWithSound(std::size_t from, std::size_t to);
    // The strongest amplitude of `frequency` (of 32767) in a block of [from, to).
    double Loudest(double frequency, std::size_t from, std::size_t to);

    // Plays `seconds` of a tone on the default sink, as another program
    // would, with the media role `role` ("" for none): a stream the sound
    // server treats as it treats a film's ("video") or a radio's ("music").
    // Does not wait for it.
    void PlayTone(double frequency, const std::string& role, double seconds);

    // WirePlumber's file of what it keeps about streams between runs
    // (restore-stream: volume and mute by media role or program), empty
    // before its first write or on PulseAudio, whose database is binary (a
    // test hears what it restores instead).
    std::string StoredStreamState() const;

private:
    struct Process {
        std::string name;
        pid_t pid = -1;
    };

    bool Start(const std::string& name, const std::vector<std::string>& command);
    bool Run(const std::vector<std::string>& command, std::string* output = nullptr);
    bool StartPipeWire();
    bool StartPulseAudio();
    bool StartRecorder();
    std::vector<std::string> Environment() const;

    SoundStack stack_;
    std::filesystem::path folder_;  // runtime, state, config, home, the recording
    std::unique_ptr<PrivateBus> bus_;
    std::vector<Process> processes_;  // in the order started
    std::vector<std::pair<std::string, std::optional<std::string>>> previous_;
    std::string failure_;
    std::filesystem::path recording_;
    std::size_t headerBytes_ = 0;  // before the samples in the recording's file
    std::vector<short> samples_;
};
