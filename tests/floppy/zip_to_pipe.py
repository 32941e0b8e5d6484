# Writes a zip archive of the files given to standard output with Python's
# zipfile, as a program streaming an archive does: into a pipe, zipfile
# cannot go back to fill in the sizes, so each member's CRC and sizes follow
# its data in a data descriptor. A file given as "stored:PATH" is stored,
# the others deflated; members are named by the paths as given.
#   python3 zip_to_pipe.py FILE|stored:FILE... | cat >archive.zip
import sys
import zipfile

with zipfile.ZipFile(sys.stdout.buffer, "w") as archive:
    for argument in sys.argv[1:]:
        stored = argument.startswith("stored:")
        path = argument[len("stored:"):] if stored else argument
        archive.write(path, compress_type=zipfile.ZIP_STORED if stored else zipfile.ZIP_DEFLATED)
