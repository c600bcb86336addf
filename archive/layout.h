// The self-extracting archive: the extractor's program image, an 8-byte archive header,
// then one record per file, each a 31-byte record header followed by the file's data
// (a compressed stream or the stored bytes). All integers little-endian. C library only:
// the extractor compiles this too.
#pragma once

#include <stdint.h>

enum {
    ARCHIVE_HEADER_SIZE = 8,
    RECORD_HEADER_SIZE = 31,
    RECORD_NAME_SIZE = 13, // 12 characters and their NUL
    RECORD_NAME_OFFSET = 14,
    RECORD_SIZE_OFFSET = 27,
    METHOD_COMPRESSED = 0,
    METHOD_STORED = 1,
    STORED_BLOCK = 1024, // stored data is copied in blocks of this size
};

struct archive_header {
    uint32_t total_bytes; // sum of the files' sizes before compression
    uint16_t file_count;
    uint16_t selector; // dictionary-size selector of the streams (0: 32,768-byte window)
};

struct file_record {
    uint32_t record_length; // this record's header and data: 31 + data length
    uint16_t crc;           // check value of the file's bytes
    uint32_t time_stamp;    // DOS time word, then date word
    uint16_t attributes;
    uint16_t method;
    char name[RECORD_NAME_SIZE + 1]; // NUL-ended; the stored field is the first 13 bytes
    uint32_t file_size;
};

uint16_t get_u16(const uint8_t* p);
uint32_t get_u32(const uint8_t* p);
void put_u16(uint8_t* p, uint16_t v);
void put_u32(uint8_t* p, uint32_t v);

void archive_header_pack(const archive_header* h, uint8_t out[ARCHIVE_HEADER_SIZE]);
void archive_header_unpack(const uint8_t in[ARCHIVE_HEADER_SIZE], archive_header* h);
// The name field gets the name's first 12 bytes, its NUL and zeros after it.
void file_record_pack(const file_record* r, uint8_t out[RECORD_HEADER_SIZE]);
// The name is cut at its NUL; a field without one gives all 13 bytes.
void file_record_unpack(const uint8_t in[RECORD_HEADER_SIZE], file_record* r);
// A record name that names exactly one new entry of the folder it is unpacked into: no
// path, no drive, not the folder itself or its parent, no control bytes, ended within its
// field. Whatever unpacks an archive refuses the others.
bool name_is_safe(const char* name);
// The name as it may be shown: control bytes become '?', as the windows show them.
void shown_name(const char* name, char* out, int out_size);
