/*
 * The C interface between the host executable and a native plugin library.
 * Both sides include this one header; only plain C types cross it, so the
 * host and the plugin may come from different compilers and runtimes.
 *
 * Threads: the host calls every handler, task and destroy callback on its UI
 * thread. `respond`, `send` and `post_task` may be called from any thread;
 * the host hands the work over to its UI thread itself. Every other entry is
 * UI-thread only.
 */
#ifndef ORVANTIS_CHANNEL_PLUGIN_REGISTRAR_H_
#define ORVANTIS_CHANNEL_PLUGIN_REGISTRAR_H_

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One pending answer to one incoming message; owned by the host until answered. */
typedef struct OrvantisReply OrvantisReply;

/* Receives a message on a channel. `reply` must be answered exactly once. */
typedef void (*OrvantisMessageHandler)(void* user_data, const uint8_t* message, size_t size,
                                       OrvantisReply* reply);

typedef void (*OrvantisTask)(void* user_data);

/* A top-level window procedure delegate (Windows). Returns non-zero when it
 * handled the message, with the window procedure's result in *result. */
typedef int (*OrvantisWindowProcDelegate)(void* user_data, void* window, uint32_t message,
                                          uintptr_t wparam, intptr_t lparam, intptr_t* result);

typedef struct OrvantisRegistrar {
  /* sizeof(OrvantisRegistrar) as the host compiled it; new entries are only appended. */
  uint32_t struct_size;
  void* host;

  /* Installs, or with a NULL handler removes, the handler of `channel`. */
  void (*set_message_handler)(void* host, const char* channel, OrvantisMessageHandler handler,
                              void* user_data);
  /* Answers a message; size 0 is the not-implemented answer. The reply is consumed. */
  void (*respond)(void* host, OrvantisReply* reply, const uint8_t* bytes, size_t size);
  /* Sends a message from the plugin to the application on `channel` (events). */
  void (*send)(void* host, const char* channel, const uint8_t* bytes, size_t size);
  /* Queues task(user_data) for the UI thread. Returns 0 when the host refuses. */
  int (*post_task)(void* host, OrvantisTask task, void* user_data);
  /* The native top-level window (HWND on Windows), or NULL when there is none. */
  void* (*native_window)(void* host);
  /* Registers a window procedure delegate; returns its id, or -1 when the host has none. */
  int64_t (*register_window_proc_delegate)(void* host, OrvantisWindowProcDelegate delegate,
                                           void* user_data);
  void (*unregister_window_proc_delegate)(void* host, int64_t id);
  /* Hands a plugin object to the registrar: destroy(user_data) runs when the registrar goes away. */
  void (*own_plugin)(void* host, OrvantisTask destroy, void* user_data);
} OrvantisRegistrar;

/* The registration entry a plugin library exports. */
typedef void (*OrvantisPluginRegisterFunction)(OrvantisRegistrar* registrar);

#ifdef __cplusplus
}
#endif

#endif /* ORVANTIS_CHANNEL_PLUGIN_REGISTRAR_H_ */
