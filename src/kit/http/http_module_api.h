#pragma once

// The interface between the kit and the HTTP module: a shared module of its own (pelta-http.so,
// next to the player) that holds the only code linking the HTTP library, so that a start of the
// player maps none of it (two dozen libraries: TLS, name lookup, compression, authentication)
// until a game starts its first download.
//
// Plain C types only: the module is found and loaded at run time (kit/system/module_loader.h),
// and nothing of either side's C++ objects crosses. The module offers one symbol,
// PELTA_HTTP_MODULE_ENTRY, a function that hands out the table below for the version asked for
// (null for a version it does not know). What each call does is said in kit/http/http_transfer.h,
// whose types these mirror.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PELTA_HTTP_MODULE_VERSION 1u

typedef struct PeltaHttpTransfer PeltaHttpTransfer;

// The proxy modes, as kit::HttpProxyMode.
#define PELTA_HTTP_PROXY_DIRECT 0
#define PELTA_HTTP_PROXY_SYSTEM 1
#define PELTA_HTTP_PROXY_NAMED 2

typedef struct PeltaHttpRequest {
    const char* url;
    int32_t post;
    const char* post_body;
    size_t post_body_size;
    const char* content_type;
    const char* agent;
    int32_t proxy_mode;
    const char* proxy;
    // Empty for none.
    const char* extra_ca_file;
    int64_t connect_timeout_ms;
    int64_t idle_timeout_s;
    int32_t max_redirects;
} PeltaHttpRequest;

// The answer's receiver: each call returns nonzero to go on, 0 to refuse the transfer.
typedef struct PeltaHttpSink {
    void* user;
    int (*on_response)(void* user, long status, int64_t content_length);
    int (*on_data)(void* user, const char* bytes, size_t count);
} PeltaHttpSink;

// The outcomes, as kit::HttpOutcome.
#define PELTA_HTTP_COMPLETE 0
#define PELTA_HTTP_BAD_ADDRESS 1
#define PELTA_HTTP_FAILED 2
#define PELTA_HTTP_TIMED_OUT 3
#define PELTA_HTTP_CANCELLED 4
#define PELTA_HTTP_REFUSED_BY_SINK 5

typedef struct PeltaHttpResult {
    int32_t outcome;
    long status;
    int64_t content_length;
    int64_t bytes_received;
    // A short description of a failure, for logs; empty when none.
    char error[256];
} PeltaHttpResult;

typedef struct PeltaHttpModuleFunctions {
    uint32_t version;
    // Null when out of memory.
    PeltaHttpTransfer* (*create)(void);
    void (*destroy)(PeltaHttpTransfer* transfer);
    // Performs the request on the calling thread; returns when the transfer has ended.
    void (*perform)(PeltaHttpTransfer* transfer, const PeltaHttpRequest* request,
                    const PeltaHttpSink* sink, PeltaHttpResult* result);
    // Ends a running perform within a few milliseconds, or the next one at once. Any thread.
    void (*cancel)(PeltaHttpTransfer* transfer);
    // Nonzero when `url` is an http or https address with a host.
    int (*is_http_address)(const char* url);
} PeltaHttpModuleFunctions;

typedef const PeltaHttpModuleFunctions* (*PeltaHttpModuleEntry)(uint32_t version);

#define PELTA_HTTP_MODULE_ENTRY "pelta_http_module_functions"

#ifdef __cplusplus
}
#endif
