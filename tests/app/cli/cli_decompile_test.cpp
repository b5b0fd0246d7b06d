// End-to-end tests of "scrivolt-cli decompile" (filled in below).
