#include "installer/AlsaWaveDeviceSource.h"

#include <alsa/asoundlib.h>
#include <strings.h>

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
    return devices;
}
