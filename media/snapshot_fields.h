// One list of a chunk's fields for the save, the load and the count.
//
// A chip lists its state once, as a function template over the transfer:
//
//   template <class Io> void mfp_fields(Io& io, Mfp& mfp)
//   {
//       io.version(1);
//       io.bytes(mfp.regs);
//       io.each(mfp.timer, timer_fields<Io>);
//       io.skip(mfp.pending); // rebuilt from the registers on load
//   }
//
// io.i32 and io.skip take one member or several in a row; io.skip names
// those that the chunk does not hold. A field that a later version of the
// chunk added is listed under io.since(v), which only a reader of an older
// chunk finds false:
//
//   if (io.since(2))
//       io.i32(blitter.source_buffer);
//   else
//       io.skip(blitter.source_buffer); // an older chunk leaves it as it is
//
// A chunk that also carries a field of another chip's state lists it with
// io.other_i32, encoded as i32 and not counted: it is that chip's member.
//
// SnapshotWriter appends each field to the payload; SnapshotReader fills it
// from the payload; FieldCounter counts the members a list names. A chunk's
// save and load are snapshot_save_fields and snapshot_load_fields over its
// list: the load reads into copies of the chips, which the chunk's check
// sees before they are taken over, so a bad file leaves the machine alone.
// A list names every member of its struct exactly once, skipped ones
// included, and a test compares the count with snapshot_member_count<T>(),
// so a member added to the struct and left out of the list is caught.
//
// The encodings are those of snapshot.h: i32 is an int of 4 bytes (for any
// integer, enum or bool member), bytes is the member's raw bytes, block
// its LZO-packed bytes; low_bytes is an array of integers stored as one
// byte each, its elements' low bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>

#include "media/snapshot.h"

struct SnapshotWriter {
    SnapshotFile& file;

    void version(std::int32_t v) { snapshot_write_int(file, v); }
    bool since(std::int32_t) const { return true; }
    template <class... T> void i32(T&... v)
    {
        static_assert(((sizeof(T) <= 4) && ...), "a wider member would lose its high bits");
        (snapshot_write_int(file, static_cast<std::int32_t>(v)), ...);
    }
    template <class T> void other_i32(T& v) { i32(v); }
    template <class T> void bytes(T& v)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        snapshot_write_bytes(file, &v, sizeof v);
    }
    template <class T> void block(T& v)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        snapshot_write_block(file, &v, sizeof v);
    }
    template <class T, std::size_t N> void low_bytes(T (&v)[N])
    {
        std::uint8_t bytes[N];
        for (std::size_t i = 0; i < N; ++i)
            bytes[i] = static_cast<std::uint8_t>(v[i]);
        snapshot_write_bytes(file, bytes, N);
    }
    template <std::size_t N> void string(char (&text)[N]) { snapshot_write_string(file, text); }
    template <class T, class F> void fields(T& member, F list) { list(*this, member); }
    template <class Array, class F> void each(Array& members, F list)
    {
        for (auto& member : members)
            list(*this, member);
    }
    template <class... T> void skip(T&...) {}
};

struct SnapshotReader {
    SnapshotFile& file;
    // The version the chunk was written with (the last version() read).
    std::int32_t read_version = 0;

    void version(std::int32_t) { read_version = snapshot_read_int(file); }
    // Whether the chunk holds the fields that version v added.
    bool since(std::int32_t v) const { return read_version >= v; }
    template <class... T> void i32(T&... v) { (read_i32(v), ...); }
    template <class T> void other_i32(T& v) { i32(v); }
    template <class T> void bytes(T& v) { snapshot_read_bytes(file, &v, sizeof v); }
    // A block that does not unpack to the member's size fails the read.
    template <class T> void block(T& v)
    {
        if (!snapshot_read_block(file, &v, sizeof v))
            file.failed = true;
    }
    template <class T, std::size_t N> void low_bytes(T (&v)[N])
    {
        std::uint8_t bytes[N];
        snapshot_read_bytes(file, bytes, N);
        for (std::size_t i = 0; i < N; ++i)
            v[i] = static_cast<T>(bytes[i]);
    }
    template <std::size_t N> void string(char (&text)[N]) { snapshot_read_string(file, text, N); }
    template <class T, class F> void fields(T& member, F list) { list(*this, member); }
    template <class Array, class F> void each(Array& members, F list)
    {
        for (auto& member : members)
            list(*this, member);
    }
    template <class... T> void skip(T&...) {}

private:
    template <class T> void read_i32(T& v)
    {
        const std::int32_t x = snapshot_read_int(file);
        if constexpr (std::is_same_v<T, bool>)
            v = x != 0;
        else
            v = static_cast<T>(x);
    }
};

// Counts the members a list names at its own level: a nested struct listed
// through fields() or an array through each() is one member.
struct FieldCounter {
    int count = 0;

    void version(std::int32_t) {}
    bool since(std::int32_t) const { return true; }
    template <class... T> void i32(T&...) { count += static_cast<int>(sizeof...(T)); }
    template <class T> void other_i32(T&) {}
    template <class T> void bytes(T&) { ++count; }
    template <class T> void block(T&) { ++count; }
    template <class T, std::size_t N> void low_bytes(T (&)[N]) { ++count; }
    template <std::size_t N> void string(char (&)[N]) { ++count; }
    template <class T, class F> void fields(T&, F) { ++count; }
    template <class Array, class F> void each(Array&, F) { ++count; }
    template <class... T> void skip(T&...) { count += static_cast<int>(sizeof...(T)); }
};

namespace snapshot_detail {

struct AnyMember {
    template <class T> operator T() const;
};

// The largest N for which T{{any}, ... N times} compiles is T's number of
// members: the inner braces stop one initialiser from reaching into an array
// or a nested struct.
template <class T, class... Members> constexpr int count_members()
{
    if constexpr (requires { T{{Members{}}..., {AnyMember{}}}; })
        return count_members<T, Members..., AnyMember>();
    else
        return static_cast<int>(sizeof...(Members));
}

} // namespace snapshot_detail

// The number of members of the aggregate T.
template <class T> constexpr int snapshot_member_count()
{
    static_assert(std::is_aggregate_v<T>);
    return snapshot_detail::count_members<T>();
}

// The number of members the field list names for T, or for the structs T...
// that one chunk lists together (a list over several chips' state).
template <class... T, class List> int snapshot_listed_count(List list)
{
    FieldCounter counter;
    std::tuple<T...> probes{};
    std::apply([&](T&... probe) { list(counter, probe...); }, probes);
    return counter.count;
}

// A chunk's save: the list written from the chips' state.
template <class List, class... T> bool snapshot_save_fields(SnapshotFile& file, List list, T&... chips)
{
    SnapshotWriter writer{file};
    list(writer, chips...);
    return true;
}

// A chunk's load: the list read into copies of the chips, which check sees
// (and may settle) before they are taken over; a read that fails or a
// check that says false refuses the chunk and leaves the chips alone.
template <class List, class Check, class... T>
bool snapshot_load_fields(SnapshotFile& file, List list, Check check, T&... chips)
{
    std::tuple<T...> copies{chips...};
    SnapshotReader reader{file};
    std::apply([&](T&... copy) { list(reader, copy...); }, copies);
    if (file.failed || !std::apply(check, copies))
        return false;
    std::tie(chips...) = copies;
    return true;
}
