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

void ListCardDevices(int iCard, snd_pcm_stream_t eStream, std::vector<SWaveDevice>& kDevices)
{
    SCardHandles kCard;
    std::string strCtl = "hw:" + std::to_string(iCard);
    if (snd_ctl_open(&kCard.pkCtl, strCtl.c_str(), 0) < 0)
        return;
    if (snd_ctl_card_info_malloc(&kCard.pkCardInfo) < 0 ||
        snd_pcm_info_malloc(&kCard.pkPcmInfo) < 0)
        return;
    if (snd_ctl_card_info(kCard.pkCtl, kCard.pkCardInfo) < 0)
        return;

    const char* pcName = snd_ctl_card_info_get_name(kCard.pkCardInfo);
    bool bReal =
        CAlsaWaveDeviceSource::IsRealDriver(snd_ctl_card_info_get_driver(kCard.pkCardInfo));

    int iDevice = -1;
    while (snd_ctl_pcm_next_device(kCard.pkCtl, &iDevice) >= 0 && iDevice >= 0)
    {
        snd_pcm_info_set_device(kCard.pkPcmInfo, (unsigned)iDevice);
        snd_pcm_info_set_subdevice(kCard.pkPcmInfo, 0);
        snd_pcm_info_set_stream(kCard.pkPcmInfo, eStream);
        // The device answers only for the directions it has.
        if (snd_ctl_pcm_info(kCard.pkCtl, kCard.pkPcmInfo) < 0)
            continue;
        SWaveDevice kDevice;
        kDevice.strName = pcName ? pcName : "";
        kDevice.bReal = bReal;
        kDevices.push_back(std::move(kDevice));
    }
}
} // namespace

bool CAlsaWaveDeviceSource::IsRealDriver(const char* pcDriver)
{
    if (!pcDriver)
        return true;
    return strcasecmp(pcDriver, "Dummy") != 0 && strcasecmp(pcDriver, "Loopback") != 0;
}

std::vector<SWaveDevice> CAlsaWaveDeviceSource::ListDevices(WaveDirection eDirection)
{
    snd_pcm_stream_t eStream =
        eDirection == WAVE_IN ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK;
    std::vector<SWaveDevice> kDevices;
    int iCard = -1;
    while (snd_card_next(&iCard) >= 0 && iCard >= 0)
        ListCardDevices(iCard, eStream, kDevices);
    return kDevices;
}
