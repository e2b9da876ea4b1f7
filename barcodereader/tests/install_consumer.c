/* A program of another team built against an installed Stavik with nothing but
 * pkg-config: argv[1] is a TIFF fuzzing seed (one option byte, then the file),
 * argv[2] where its TIFF is written. Prints the symbols it reads. */
#include <stdio.h>

#include <stavik.h>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    FILE* in = fopen(argv[1], "rb");
    FILE* out = fopen(argv[2], "wb");
    if (!in || !out)
        return 2;
    int c = fgetc(in); /* the option byte */
    while ((c = fgetc(in)) != EOF)
        fputc(c, out);
    fclose(in);
    if (fclose(out) != 0)
        return 2;
    if (InitBarCodeDLL() != 0)
        return 3;
    char** texts = NULL;
    char** types = NULL;
    const int count = ReadBarCode(argv[2], &texts, &types);
    printf("%d symbols\n", count);
    for (int n = 0; n < count; ++n)
        printf("%s %s\n", types[n], texts[n]);
    return count > 0 ? 0 : 4;
}
