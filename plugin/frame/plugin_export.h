#pragma once
// Marks the plugin's one exported entry; everything else stays hidden.

#if defined(_WIN32)
#define ORVANTIS_PLUGIN_EXPORT __declspec(dllexport)
#else
#define ORVANTIS_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif
