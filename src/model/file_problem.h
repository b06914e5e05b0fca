#pragma once

// What went wrong with a file on disk, as the user is told it in the interface language. The
// operating system's own text stays in the log: the user reads the program's words for its reason.
enum class FileProblem {
    unknown,   // a failure no kind below describes
    open,      // the file cannot be opened
    read,      // it opened but cannot be read
    write,     // it cannot be written, or not put in place
    tooLarge,  // larger than the program reads
    notText,   // not UTF-8 text
    // No regular file at all, as the file system tells before it is opened:
    folder,    // a folder
    pipe,      // a named pipe, whose open would wait for a writer
    device,    // a device (such as /dev/zero), whose open may wait and whose content may never end
    socket,    // a socket
};
