// Bounded texts: the length-prefixed strings of single-byte characters (code page 437)
// that every part of kestra keeps its names and lines in. Each variable has a fixed
// capacity; assigning or appending past it keeps the first characters and silently drops
// the rest, exactly as the presentations expect.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

template <int Capacity> class Text {
    static_assert(Capacity > 0 && Capacity <= 255, "texts hold at most 255 characters");

public:
    Text() = default;
    Text(std::string_view s) { Assign(s); }
    Text(const char* s) { Assign(std::string_view(s)); }
    template <int Other> Text(const Text<Other>& other) { Assign(other.View()); }

    Text& operator=(std::string_view s) {
        Assign(s);
        return *this;
    }
    Text& operator=(const char* s) {
        Assign(std::string_view(s));
        return *this;
    }
    template <int Other> Text& operator=(const Text<Other>& other) {
        Assign(other.View());
        return *this;
    }

    void Assign(std::string_view s) {
        Count = static_cast<uint8_t>(s.size() < Capacity ? s.size() : Capacity);
        if (Count > 0) std::memmove(Chars, s.data(), Count);
        Chars[Count] = '\0';
    }
    void Clear() { Assign(std::string_view()); }

    // Appending to a full text drops the character.
    void Append(char c) {
        if (Count < Capacity) {
            Chars[Count++] = c;
            Chars[Count] = '\0';
        }
    }
    void Append(std::string_view s) {
        for (char c : s) Append(c);
    }
    // Shortens the text to n characters (no effect when it is already shorter).
    void Truncate(int n) {
        if (n >= 0 && n < Count) {
            Count = static_cast<uint8_t>(n);
            Chars[Count] = '\0';
        }
    }

    static constexpr int MaxLength() { return Capacity; }
    int Length() const { return Count; }
    bool Empty() const { return Count == 0; }
    bool Full() const { return Count == Capacity; }

    // 0-based access; reading past the end gives NUL.
    char operator[](int i) const { return i >= 0 && i < Count ? Chars[i] : '\0'; }
    void Set(int i, char c) {
        if (i >= 0 && i < Count) Chars[i] = c;
    }
    // 1-based access, as the algorithms of the presentations count columns.
    char At(int column) const { return (*this)[column - 1]; }

    std::string_view View() const { return std::string_view(Chars, Count); }
    // NUL-terminated form for file and host calls; an embedded NUL ends it early.
    const char* CStr() const { return Chars; }
    // Columns from..to (1-based, inclusive), clipped to the text.
    std::string_view Columns(int from, int to = 255) const {
        if (from < 1) from = 1;
        if (to > Count) to = Count;
        return from > to ? std::string_view() : std::string_view(Chars + from - 1, to - from + 1);
    }

    friend bool operator==(const Text& a, std::string_view b) { return a.View() == b; }
    template <int Other> friend bool operator==(const Text& a, const Text<Other>& b) {
        return a.View() == b.View();
    }

private:
    uint8_t Count = 0;
    char Chars[Capacity + 1] = {};
};

// A DOS file name without the blanks at its end: DOS ignores them, and the lines of screen
// files and the names typed in them often end with some.
constexpr std::string_view TrimTrailingBlanks(std::string_view name) {
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    return name;
}
