// Thin owners for the GMime and GLib objects of the mail layer. Each type says who frees what, so
// no function has to remember an unref on its error paths.
//
// Rules of GMime 3 this relies on: a *_new function hands the caller one reference; a getter
// returns a borrowed pointer that lives as long as its parent; a container that is given an
// object (multipart add, set_mime_part, set_content, a parser or wrapper given a stream) takes a
// reference of its own, so the caller still drops the one it holds.
#pragma once

// Qt defines "signals" as a keyword macro; GLib's D-Bus headers use it as a member name.
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")

#include <memory>
#include <utility>

namespace orv::gmime {

// GMime wants one g_mime_init per process before any other call. Safe from any thread and any
// number of times; GMime is never shut down, because another thread may still be parsing.
inline void ensure_init() {
    static const bool done = (g_mime_init(), true);
    (void)done;
}

// Owns one reference of a GObject: a message, part, parser, stream, data wrapper, content type,
// address list.
template <typename T> class Ref {
public:
    Ref() = default;
    // Takes over the reference the caller holds (the result of a *_new function).
    static Ref adopt(T* object) {
        Ref r;
        r.p_ = object;
        return r;
    }
    // Adds a reference to an object someone else owns (a getter's borrowed result).
    static Ref share(T* object) {
        if (object) g_object_ref(object);
        return adopt(object);
    }

    Ref(Ref&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    Ref& operator=(Ref&& other) noexcept {
        if (this != &other) {
            reset();
            p_ = std::exchange(other.p_, nullptr);
        }
        return *this;
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() { reset(); }

    T* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() {
        if (p_) g_object_unref(p_);
        p_ = nullptr;
    }

private:
    T* p_ = nullptr;
};

template <typename T> Ref<T> adopt(T* object) {
    return Ref<T>::adopt(object);
}

struct GFree {
    void operator()(void* p) const { g_free(p); }
};
// Text GMime allocated for the caller (get_mime_type, to_string, generate_message_id).
using CString = std::unique_ptr<char, GFree>;

struct FormatOptionsFree {
    void operator()(GMimeFormatOptions* p) const { g_mime_format_options_free(p); }
};
using FormatOptions = std::unique_ptr<GMimeFormatOptions, FormatOptionsFree>;

struct ParserOptionsFree {
    void operator()(GMimeParserOptions* p) const { g_mime_parser_options_free(p); }
};
using ParserOptions = std::unique_ptr<GMimeParserOptions, ParserOptionsFree>;

struct DateTimeUnref {
    void operator()(GDateTime* p) const { g_date_time_unref(p); }
};
// Only for dates the caller made; g_mime_message_get_date's result is borrowed.
using DateTime = std::unique_ptr<GDateTime, DateTimeUnref>;

struct TimeZoneUnref {
    void operator()(GTimeZone* p) const { g_time_zone_unref(p); }
};
using TimeZone = std::unique_ptr<GTimeZone, TimeZoneUnref>;

} // namespace orv::gmime
