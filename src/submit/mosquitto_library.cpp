/*
 * Loads libmosquitto while the program runs and resolves each function MosquittoLibrary holds.
 * LoadMosquitto does this once per process under std::call_once. Every later caller gets the same
 * table, or null with the reason from that one attempt; a failed load is never tried again.
 */
#include "mosquitto_library.h"

#include <QLibrary>

#include <mutex>

namespace {
// The outcome of the one load: the function table, and the reason whenever ok stays false.
struct Loaded
{
    MosquittoLibrary functions{};
    QString error;
    bool ok = false;
};

template <typename Function>
bool resolve(QLibrary &library, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    return function != nullptr;
}

Loaded load()
{
    Loaded loaded;
    // The version 1 makes QLibrary look for the file with that major version.
    QLibrary library(QStringLiteral("mosquitto"), 1);   // libmosquitto.so.1, Debian's libmosquitto1
    if (!library.load()) {
        loaded.error = library.errorString();
        return loaded;
    }
    MosquittoLibrary &f = loaded.functions;
    // The && chain stops at the first name that does not resolve, so errorString speaks of that
    // symbol; ok then stays false and the partly filled table is never handed out.
    const bool all = resolve(library, "mosquitto_lib_init", f.lib_init)
                     && resolve(library, "mosquitto_strerror", f.strerror)
                     && resolve(library, "mosquitto_connack_string", f.connack_string)
                     && resolve(library, "mosquitto_new", f.create)
                     && resolve(library, "mosquitto_destroy", f.destroy)
                     && resolve(library, "mosquitto_userdata", f.userdata)
                     && resolve(library, "mosquitto_int_option", f.int_option)
                     && resolve(library, "mosquitto_max_inflight_messages_set", f.max_inflight_messages_set)
                     && resolve(library, "mosquitto_connect_callback_set", f.connect_callback_set)
                     && resolve(library, "mosquitto_disconnect_callback_set", f.disconnect_callback_set)
                     && resolve(library, "mosquitto_publish_callback_set", f.publish_callback_set)
                     && resolve(library, "mosquitto_username_pw_set", f.username_pw_set)
                     && resolve(library, "mosquitto_tls_set", f.tls_set)
                     && resolve(library, "mosquitto_loop_start", f.loop_start)
                     && resolve(library, "mosquitto_loop_stop", f.loop_stop)
                     && resolve(library, "mosquitto_connect_async", f.connect_async)
                     && resolve(library, "mosquitto_disconnect", f.disconnect)
                     && resolve(library, "mosquitto_publish", f.publish);
    if (!all) {
        loaded.error = library.errorString();
        return loaded;
    }
    // lib_init runs once, and only after every symbol has resolved.
    f.lib_init();
    loaded.ok = true;   // and loaded for the rest of the run: QLibrary unloads nothing by itself
    return loaded;
}
}

const MosquittoLibrary *LoadMosquitto(QString *error)
{
    static std::once_flag once;
    static Loaded loaded;
    // A second thread calling at the same time waits for the first load instead of loading again;
    // the result stays in the static, so a failure holds for the rest of the run.
    std::call_once(once, [] { loaded = load(); });
    if (!loaded.ok && error)
        *error = loaded.error;
    return loaded.ok ? &loaded.functions : nullptr;
}
