#include "installer/AlsaWaveDeviceSource.h"

#include <alsa/asoundlib.h>
#include <strings.h>

#include <cstdlib>
#include <string>

namespace
{
// Owns the handles of one card while it is asked about its devices.
struct SCardHandles
{
    snd_ctl_t* pkCtl = nullptr;
    snd_ctl_card_info_t* pkCardInfo = nullptr;
    snd_pcm_info_t* pkPcmInfo = nullptr;

    ~SCardHandles()
    {
        if (pkPcmInfo)
            snd_pcm_info_free(pkPcmInfo);
        if (pkCardInfo)
            snd_ctl_card_info_free(pkCardInfo);
        if (pkCtl)
            snd_ctl_close(pkCtl);
    }
};

void ListCardDevices(int card, snd_pcm_stream_t stream, std::vector<SWaveDevice>& devices)
{
    SCardHandles handles;
    std::string ctl = "hw:" + std::to_string(card);
    if (snd_ctl_open(&handles.pkCtl, ctl.c_str(), 0) < 0)
        return;
    if (snd_ctl_card_info_malloc(&handles.pkCardInfo) < 0 ||
        snd_pcm_info_malloc(&handles.pkPcmInfo) < 0)
        return;
    if (snd_ctl_card_info(handles.pkCtl, handles.pkCardInfo) < 0)
        return;

    const char* name = snd_ctl_card_info_get_name(handles.pkCardInfo);
    bool real =
        CAlsaWaveDeviceSource::IsRealDriver(snd_ctl_card_info_get_driver(handles.pkCardInfo));

    int device = -1;
    while (snd_ctl_pcm_next_device(handles.pkCtl, &device) >= 0 && device >= 0)
    {
        snd_pcm_info_set_device(handles.pkPcmInfo, (unsigned)device);
        snd_pcm_info_set_subdevice(handles.pkPcmInfo, 0);
        snd_pcm_info_set_stream(handles.pkPcmInfo, stream);
        // The device answers only for the directions it has.
        if (snd_ctl_pcm_info(handles.pkCtl, handles.pkPcmInfo) < 0)
            continue;
        SWaveDevice entry;
        entry.strName = name ? name : "";
        entry.bReal = real;
        devices.push_back(std::move(entry));
    }
}

// A configured PCM of this type only stands in for a device.
constexpr const char* STAND_IN_PCM_TYPE = "null";
// A shown PCM bound to a card names it among its arguments; the card's
// devices are listed from the card itself.
constexpr const char* CARD_ARGUMENT = "CARD=";

// The type of the configured PCM of this name ("null", "plug", ...); empty
// when its definition cannot be read.
std::string PcmType(snd_config_t* pkTop, const char* name)
{
    snd_config_t* pkPcm = nullptr;
    if (snd_config_search_definition(pkTop, "pcm", name, &pkPcm) < 0)
        return std::string();
    std::string type;
    snd_config_t* pkType = nullptr;
    const char* text = nullptr;
    if (snd_config_search(pkPcm, "type", &pkType) >= 0 &&
        snd_config_get_string(pkType, &text) >= 0 && text)
        type = text;
    snd_config_delete(pkPcm);
    return type;
}

// One text of a hint (malloc by ALSA), as a string; empty when missing.
std::string HintText(const void* pHint, const char* id)
{
    char* text = snd_device_name_get_hint(pHint, id);
    std::string result = text ? text : "";
    free(text);
    return result;
}

void ListConfiguredDevices(snd_pcm_stream_t stream, std::vector<SWaveDevice>& devices)
{
    snd_config_t* pkTop = nullptr;
    if (snd_config_update_ref(&pkTop) < 0)
        return;
    void** ppHints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &ppHints) >= 0 && ppHints)
    {
        const char* wanted = stream == SND_PCM_STREAM_CAPTURE ? "Input" : "Output";
        for (void** ppHint = ppHints; *ppHint; ++ppHint)
        {
            const std::string name = HintText(*ppHint, "NAME");
            if (name.empty() || name.find(CARD_ARGUMENT) != std::string::npos)
                continue;
            // No direction named: it has both.
            const std::string direction = HintText(*ppHint, "IOID");
            if (!direction.empty() && direction != wanted)
                continue;
            std::string description = HintText(*ppHint, "DESC");
            description = description.substr(0, description.find('\n'));
            SWaveDevice entry;
            entry.strName = description.empty() ? name : description;
            entry.bReal = PcmType(pkTop, name.c_str()) != STAND_IN_PCM_TYPE;
            devices.push_back(std::move(entry));
        }
        snd_device_name_free_hint(ppHints);
    }
    snd_config_unref(pkTop);
}
} // namespace

bool CAlsaWaveDeviceSource::IsRealDriver(const char* driver)
{
    if (!driver)
        return true;
    return strcasecmp(driver, "Dummy") != 0 && strcasecmp(driver, "Loopback") != 0;
}

std::vector<SWaveDevice> CAlsaWaveDeviceSource::ListDevices(WaveDirection direction)
{
    snd_pcm_stream_t stream =
        direction == WAVE_IN ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK;
    std::vector<SWaveDevice> devices;
    int card = -1;
    while (snd_card_next(&card) >= 0 && card >= 0)
        ListCardDevices(card, stream, devices);
    ListConfiguredDevices(stream, devices);
    return devices;
}
