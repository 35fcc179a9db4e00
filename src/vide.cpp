// Lets a library start with no sources of its own.
