/* The plain way with libjpeg-turbo alone: decode the whole photo at full scale, crop a rectangle, shrink it
 * to exactly W x H by averaging the covered area, save at quality 90. Usage:
 * plain-peer IN X Y W H OUTW OUTH OUT [REPEAT] */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <jpeglib.h>

/* Decodes the whole file to packed 8-bit RGB, one scanline per call straight into its row of a
   buffer the caller frees. Returns NULL only when the file cannot be opened; libjpeg's standard
   error manager exits the process on a corrupt file. */
static unsigned char* decode(const char* in, int* width, int* height) {
    FILE* f = fopen(in, "rb");
    if (!f) return NULL;
    struct jpeg_decompress_struct d;
    struct jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_stdio_src(&d, f);
    jpeg_read_header(&d, TRUE);
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    *width = (int)d.output_width;
    *height = (int)d.output_height;
    unsigned char* pixels = malloc((size_t)*width * *height * 3);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = pixels + (size_t)d.output_scanline * *width * 3;
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    fclose(f);
    return pixels;
}

/* Output pixel o of n covers input [o * w / n, (o + 1) * w / n): each input's share of it. */
static void shares(int w, int n, int o, int* first, int* count, float* weight) {
    /* For 6000 inputs into 1920 outputs, output 0 covers [0, 3.125). Inputs 0 to 2 weigh 0.32 each
       and input 3 weighs 0.125 / 3.125 = 0.04, together 1. Output 1 starts at input 3 with 0.28. */
    const double a = (double)o * w / n, b = (double)(o + 1) * w / n;
    *first = (int)a;
    *count = 0;
    for (int i = (int)a; i < b && i < w; ++i) {
        const double lo = i > a ? i : a, hi = i + 1 < b ? i + 1 : b;
        weight[(*count)++] = (float)((hi - lo) / (b - a));
    }
}

static int one(const char* in, int x, int y, int w, int h, int ow, int oh, const char* out) {
    int pw, ph;
    unsigned char* photo = decode(in, &pw, &ph);
    if (!photo) return -1;
    if (x + w > pw) w = pw - x;
    if (y + h > ph) h = ph - y;
    /* A span of under 62 inputs per output needs at most 63 weights, which fits the 64 reserved
       per column and in the vertical array. */
    if (w / ow >= 62 || h / oh >= 62) return -1; /* more than the filter's 64 taps */
    /* Across, row by row in memory order, then down. */
    int* firsts = malloc(sizeof(int) * ow);
    int* counts = malloc(sizeof(int) * ow);
    float* weights = malloc(sizeof(float) * ow * 64);
    /* Column weights are computed once and reused for every row. The first pass leaves ow x h
       float pixels; the second averages them down, computing each output row's weights as it goes. */
    for (int o = 0; o < ow; ++o) shares(w, ow, o, &firsts[o], &counts[o], weights + o * 64);
    float* across = calloc((size_t)ow * h * 3, sizeof(float));
    float weight[64];
    for (int r = 0; r < h; ++r) {
        const unsigned char* row = photo + ((size_t)(y + r) * pw + x) * 3;
        float* dst = across + (size_t)r * ow * 3;
        for (int o = 0; o < ow; ++o) {
            const unsigned char* src = row + (size_t)firsts[o] * 3;
            const float* wt = weights + o * 64;
            float a = 0, b = 0, c = 0;
            for (int k = 0; k < counts[o]; ++k) {
                a += wt[k] * src[k * 3];
                b += wt[k] * src[k * 3 + 1];
                c += wt[k] * src[k * 3 + 2];
            }
            dst[o * 3] = a;
            dst[o * 3 + 1] = b;
            dst[o * 3 + 2] = c;
        }
    }
    free(weights);
    free(counts);
    free(firsts);
    unsigned char* result = malloc((size_t)ow * oh * 3);
    for (int o = 0; o < oh; ++o) {
        int first, count;
        shares(h, oh, o, &first, &count, weight);
        for (int i = 0; i < ow * 3; ++i) {
            float v = 0;
            for (int k = 0; k < count; ++k) v += weight[k] * across[(size_t)(first + k) * ow * 3 + i];
            /* The weights sum to 1, so the value stays about within 0 to 255, and adding 0.5
               before truncation rounds to nearest. */
            result[(size_t)o * ow * 3 + i] = (unsigned char)(v + 0.5f);
        }
    }
    FILE* f = fopen(out, "wb");
    if (!f) return -1;
    struct jpeg_compress_struct c;
    struct jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = (JDIMENSION)ow;
    c.image_height = (JDIMENSION)oh;
    c.input_components = 3;
    /* The colour space is set before jpeg_set_defaults, which picks its defaults from it. TRUE in
       jpeg_set_quality keeps the quantisation tables within baseline limits. */
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = result + (size_t)c.next_scanline * ow * 3;
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    fclose(f);
    free(result);
    free(across);
    free(photo);
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 9) {
        fprintf(stderr, "usage: %s IN X Y W H OUTW OUTH OUT [REPEAT]\n", argv[0]);
        return 2;
    }
    /* REPEAT defaults to 1. Each repetition decodes, shrinks and writes again, overwriting OUT,
       and the first failure ends the run with 1. */
    const int repeat = argc > 9 ? atoi(argv[9]) : 1;
    for (int i = 0; i < repeat; ++i) {
        if (one(argv[1], atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5]), atoi(argv[6]), atoi(argv[7]),
                argv[8])) {
            fprintf(stderr, "%s: cannot crop %s\n", argv[0], argv[1]);
            return 1;
        }
    }
    return 0;
}
