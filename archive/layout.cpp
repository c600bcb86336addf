/*
 * Converts the archive and record headers between structs and little-endian bytes, one byte at a
 * time, so that the host's byte order and struct padding play no part. Pack and unpack must keep
 * the same offsets. The name checks work on the unpacked, NUL-ended name.
 */
#include "archive/layout.h"

#include <string.h>

uint16_t get_u16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

uint32_t get_u32(const uint8_t* p) {
    // Each byte is widened before its shift: as an int, a top byte of 0x80 or more would run into
    // the sign bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void put_u16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void put_u32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; i++)
        p[i] = uint8_t(v >> (8 * i));
}

void archive_header_pack(const archive_header* h, uint8_t out[ARCHIVE_HEADER_SIZE]) {
    put_u32(out, h->total_bytes);
    put_u16(out + 4, h->file_count);
    put_u16(out + 6, h->selector);
}

void archive_header_unpack(const uint8_t in[ARCHIVE_HEADER_SIZE], archive_header* h) {
    h->total_bytes = get_u32(in);
    h->file_count = get_u16(in + 4);
    h->selector = get_u16(in + 6);
}

void file_record_pack(const file_record* r, uint8_t out[RECORD_HEADER_SIZE]) {
    put_u32(out, r->record_length);
    put_u16(out + 4, r->crc);
    put_u32(out + 6, r->time_stamp);
    put_u16(out + 10, r->attributes);
    put_u16(out + 12, r->method);
    memset(out + RECORD_NAME_OFFSET, 0, RECORD_NAME_SIZE);
    size_t n = 0;
    // Stopping at 12 characters leaves the field's last byte as the zero set above.
    while (n < RECORD_NAME_SIZE - 1 && r->name[n])
        n++;
    memcpy(out + RECORD_NAME_OFFSET, r->name, n);
    put_u32(out + RECORD_SIZE_OFFSET, r->file_size);
}

void file_record_unpack(const uint8_t in[RECORD_HEADER_SIZE], file_record* r) {
    r->record_length = get_u32(in);
    r->crc = get_u16(in + 4);
    r->time_stamp = get_u32(in + 6);
    r->attributes = get_u16(in + 10);
    r->method = get_u16(in + 12);
    memcpy(r->name, in + RECORD_NAME_OFFSET, RECORD_NAME_SIZE);
    // The struct's extra 14th byte ends a name whose field has no NUL; its length of 13 then makes
    // name_is_safe refuse it.
    r->name[RECORD_NAME_SIZE] = 0;
    r->file_size = get_u32(in + RECORD_SIZE_OFFSET);
}

bool name_is_safe(const char* name) {
    size_t n = strlen(name);
    // A field without its NUL: the name is not what it seems.
    if (n == 0 || n >= RECORD_NAME_SIZE) return false;
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return false;
    for (size_t i = 0; i < n; i++) {
        // Unsigned, so that bytes from 0x80 up do not count as control bytes.
        uint8_t c = uint8_t(name[i]);
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
    }
    // A one-character name has its NUL here, so the read stays inside the string.
    return name[1] != ':';
}

void shown_name(const char* name, char* out, int out_size) {
    int n = 0;
    for (; name[n] && n < out_size - 1; n++)
        out[n] = (uint8_t(name[n]) < 0x20 || name[n] == 0x7F) ? '?' : name[n];
    out[n] = 0;
}
