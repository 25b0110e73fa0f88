#pragma once

#include <QString>

#include <mosquitto.h>

// libmosquitto, loaded the first time a publisher needs it rather than with
// the program: it brings OpenSSL along, and loading both would cost every run
// of either program several milliseconds, a decode of a log included.
struct MosquittoLibrary
{
    decltype(&::mosquitto_lib_init) lib_init;
    decltype(&::mosquitto_strerror) strerror;
    decltype(&::mosquitto_connack_string) connack_string;
    decltype(&::mosquitto_new) create;
    decltype(&::mosquitto_destroy) destroy;
    decltype(&::mosquitto_userdata) userdata;
    decltype(&::mosquitto_int_option) int_option;
    decltype(&::mosquitto_max_inflight_messages_set) max_inflight_messages_set;
    decltype(&::mosquitto_connect_callback_set) connect_callback_set;
    decltype(&::mosquitto_disconnect_callback_set) disconnect_callback_set;
    decltype(&::mosquitto_publish_callback_set) publish_callback_set;
    decltype(&::mosquitto_username_pw_set) username_pw_set;
    decltype(&::mosquitto_tls_set) tls_set;
    decltype(&::mosquitto_loop_start) loop_start;
    decltype(&::mosquitto_loop_stop) loop_stop;
    decltype(&::mosquitto_connect_async) connect_async;
    decltype(&::mosquitto_disconnect) disconnect;
    decltype(&::mosquitto_publish) publish;
};

// The library, loaded and set up once for the program; null when it cannot
// be, with the reason in `error`.
const MosquittoLibrary *LoadMosquitto(QString *error);
