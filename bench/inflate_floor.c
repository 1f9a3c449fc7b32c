/*
 * The floor for reading a workbook: a plain C program that reads the file and inflates every
 * deflated member with zlib, and does nothing else (no XML, no model). Tabulon's load time is
 * compared with its time.
 *
 *     inflate_floor <file.xlsx>
 *
 * Prints one line: "members=<n> inflated_bytes=<n> seconds=<s> cpu_s=<s>" (the time from
 * opening the file to the last member inflated, and the process's user and system time). A trusted file of the bench's own making is assumed:
 * the ZIP is walked through its central directory without further checks.
 */

#include <zlib.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>

static uint32_t u16(const unsigned char* p) { return (uint32_t)p[0] | ((uint32_t)p[1] << 8); }

static uint32_t u32(const unsigned char* p) { return u16(p) | (u16(p + 2) << 16); }

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

/* Inflates one raw DEFLATE member into a reused buffer; answers the bytes it made. */
static unsigned long long inflate_member(const unsigned char* data, size_t size, unsigned char* out,
                                         size_t out_size)
{
    z_stream z;
    memset(&z, 0, sizeof z);
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return 0;
    z.next_in = (Bytef*)data;
    z.avail_in = (uInt)size;
    unsigned long long made = 0;
    int status = Z_OK;
    while (status == Z_OK)
    {
        z.next_out = out;
        z.avail_out = (uInt)out_size;
        status = inflate(&z, Z_NO_FLUSH);
        made += out_size - z.avail_out;
        if (status == Z_BUF_ERROR && z.avail_out != 0)
            break;
        if (status == Z_BUF_ERROR)
            status = Z_OK;
    }
    inflateEnd(&z);
    return made;
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: inflate_floor <file.xlsx>\n");
        return 2;
    }
    const double start = now();
    FILE* f = fopen(argv[1], "rb");
    if (!f)
    {
        perror(argv[1]);
        return 1;
    }
    fseek(f, 0, SEEK_END);
    const long size = ftell(f);
    fseek(f, 0, SEEK_SET);
    unsigned char* file = malloc((size_t)size);
    if (!file || fread(file, 1, (size_t)size, f) != (size_t)size)
    {
        fprintf(stderr, "inflate_floor: cannot read %s\n", argv[1]);
        return 1;
    }
    fclose(f);

    long end = size - 22;
    while (end >= 0 && u32(file + end) != 0x06054B50)
        --end;
    if (end < 0)
    {
        fprintf(stderr, "inflate_floor: %s is not a ZIP archive\n", argv[1]);
        return 1;
    }
    const size_t out_size = 256u << 10; /* what Tabulon inflates into at a time */
    unsigned char* out = malloc(out_size);
    unsigned long long inflated = 0;
    unsigned members = 0;
    for (long at = (long)u32(file + end + 16); at + 46 <= end && u32(file + at) == 0x02014B50;
         at += 46 + u16(file + at + 28) + u16(file + at + 30) + u16(file + at + 32))
    {
        const unsigned char* local = file + u32(file + at + 42);
        const unsigned char* data = local + 30 + u16(local + 26) + u16(local + 28);
        if (u16(file + at + 10) == 8)
            inflated += inflate_member(data, u32(file + at + 20), out, out_size);
        ++members;
    }
    const double seconds = now() - start;
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    const double cpu = (double)usage.ru_utime.tv_sec + (double)usage.ru_utime.tv_usec / 1e6 +
                       (double)usage.ru_stime.tv_sec + (double)usage.ru_stime.tv_usec / 1e6;
    printf("members=%u inflated_bytes=%llu seconds=%.4f cpu_s=%.4f\n", members, inflated, seconds, cpu);
    free(out);
    free(file);
    return 0;
}
