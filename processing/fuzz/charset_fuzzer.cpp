// Feeds arbitrary bytes to the classifiers' set-file and training-file
// readers: every input is either read whole or refused with an archive error,
// and a set that is read can be searched.
#include <cstddef>
#include <cstdint>

#include "processing/charsets.h"
#include "processing/classifiers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::span<const BYTE> bytes(data + 1, size - 1);
    const int engine = data[0] % 2 ? processing::kTertiaryEngine : processing::kSecondaryEngine;
    try {
        if (data[0] & 2) {
            CArchive ar(bytes);
            if (engine == processing::kTertiaryEngine)
                processing::ReadRecord<processing::CTertiaryCharClass>(ar);
            else
                processing::ReadRecord<processing::CSecondaryCharClass>(ar);
            return 0;
        }
        processing::CCharSet set = processing::ReadCharSet(bytes, engine);
        set.m_name = "Digits";
        processing::CCharSetStore store;
        store.Add(std::move(set));
        // A small character image read against whatever was accepted.
        GlobalHandle image(GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + 8 + 4 * 3));
        GlobalLockGuard<BITMAPINFOHEADER> head(image.get());
        head->biSize = sizeof(BITMAPINFOHEADER);
        head->biWidth = 3;
        head->biHeight = 3;
        head->biPlanes = 1;
        head->biBitCount = 8;
        head->biClrUsed = 2;
        BYTE* bits = reinterpret_cast<BYTE*>(head.get() + 1) + 8;
        for (int i = 0; i < 12; ++i)
            bits[i] = static_cast<BYTE>(i % 2);
        processing::RecognizeSecondary(store, image.get(), 2, 0);
        processing::RecognizeTertiary(store, image.get(), 2, 0);
    } catch (const ArchiveError&) {
    }
    return 0;
}
