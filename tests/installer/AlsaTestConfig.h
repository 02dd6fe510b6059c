#pragma once
// A private ALSA configuration for one scope: ALSA_CONFIG_PATH names an
// asound.conf of the test's own, whose PCMs play into ALSA's null plugin,
// so that the configured devices the installer lists are the test's whatever
// this machine has. The machine's sound cards are still listed (first);
// what they offer is read here from the kernel's own tables in /proc/asound.

#include "installer/AlsaWaveDeviceSource.h"
#include "support/EnvOverride.h"
#include "support/TempFolder.h"

#include <alsa/asoundlib.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

class CAlsaTestConfig
{
public:
    CAlsaTestConfig()
        : m_kFolder("plennix-alsa"), m_strPath(m_kFolder.Write("asound.conf", CONFIGURATION)),
          m_kVariable("ALSA_CONFIG_PATH", m_strPath.c_str())
    {
        snd_config_update_free_global();
    }
    // ALSA reads its configuration again for whoever asks next.
    ~CAlsaTestConfig() { snd_config_update_free_global(); }
    CAlsaTestConfig(const CAlsaTestConfig&) = delete;
    CAlsaTestConfig& operator=(const CAlsaTestConfig&) = delete;

    // What the configuration offers, in its order and in both directions
    // (ALSA names none for a PCM of no card): a stand-in that plays into
    // nothing, a device with a description of two lines, and one without a
    // description.
    static std::vector<SWaveDevice> ConfiguredDevices()
    {
        return {{"Plennix Silence", false}, {"Plennix Test Sound", true}, {"plennix_line", true}};
    }

    // The devices of this machine's sound cards in one direction, as the
    // kernel lists them: each card's name, in card and device order.
    static std::vector<SWaveDevice> CardDevices(WaveDirection direction)
    {
        // " 0 [PCH            ]: HDA-Intel - HDA Intel PCH"
        std::map<int, SWaveDevice> cards;
        std::ifstream cardList("/proc/asound/cards");
        std::string line;
        while (std::getline(cardList, line))
        {
            const size_t driverAt = line.find("]: "), nameAt = line.find(" - ");
            if (line.empty() || line[0] != ' ' || driverAt == std::string::npos ||
                nameAt == std::string::npos || nameAt < driverAt)
                continue;
            const std::string driver = line.substr(driverAt + 3, nameAt - driverAt - 3);
            cards[std::stoi(line)] = {line.substr(nameAt + 3),
                                      CAlsaWaveDeviceSource::IsRealDriver(driver.c_str())};
        }
        // "00-00: ALC892 Analog : ALC892 Analog : playback 1 : capture 1"
        std::vector<SWaveDevice> devices;
        std::ifstream pcmList("/proc/asound/pcm");
        const std::string stream = direction == WAVE_IN ? " : capture " : " : playback ";
        while (std::getline(pcmList, line))
        {
            if (line.size() > 2 && line[2] == '-' && line.find(stream) != std::string::npos)
                devices.push_back(cards[std::stoi(line.substr(0, 2))]);
        }
        return devices;
    }

    // The cards' devices, then the configuration's.
    static std::vector<SWaveDevice> AllDevices(WaveDirection direction)
    {
        std::vector<SWaveDevice> devices = CardDevices(direction);
        for (const SWaveDevice& device : ConfiguredDevices())
            devices.push_back(device);
        return devices;
    }

private:
    static constexpr const char* CONFIGURATION = R"(# Plennix installer tests
pcm.plennix_silence {
    type null
    hint { show on; description "Plennix Silence" }
}
pcm.plennix_sound {
    type plug
    slave.pcm "null"
    hint {
        show on
        description "Plennix Test Sound
Plays into nothing"
    }
}
pcm.plennix_line {
    type plug
    slave.pcm "null"
    hint.show on
}
pcm.plennix_hidden {
    type plug
    slave.pcm "null"
}
)";

    CTempFolder m_kFolder;
    std::string m_strPath;
    CEnvOverride m_kVariable;
};
