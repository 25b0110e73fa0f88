// libFuzzer target: any MQTT spool file, however a crash or the disk left
// it, reads without a crash; what it reads as waiting reads back the same
// once written again.
#include "mqtt_spool_format.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const MqttSpoolContents contents =
        ReadMqttSpool(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    QByteArray again;
    for (const auto &[id, payload] : contents.waiting) {
        if (id == 0 || id >= contents.nextId)
            std::abort();
        again += MqttMessageLine(id, payload);
    }
    const MqttSpoolContents reread = ReadMqttSpool(again);
    if (reread.damagedLines != 0 || reread.waiting != contents.waiting)
        std::abort();
    return 0;
}
