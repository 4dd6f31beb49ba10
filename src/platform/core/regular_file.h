// Files the game reads whole (its stores, cached documents, scripts, data): opened only when they
// are regular files, found out without blocking and without opening anything else, so a FIFO, a
// device or a socket put in a file's place can neither hang the game nor feed it without end;
// and read up to a cap, so a file that is too large costs no more memory than the cap.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace engine {

enum class FileKind {
  Missing,  // nothing there, or nothing that can be looked at
  Regular,  // a regular file, directly or through links
  Other,    // a folder, FIFO, device or socket, a link to one, or a link that leads nowhere
};

// What is at `file`, looked up without opening it.
FileKind kindOf(const std::filesystem::path& file);
// A few words for one, as an error line says it ("a FIFO", "a folder").
std::string describeKind(const std::filesystem::path& file);

enum class FileRead { Ok, Missing, NotRegular, TooLarge, Failed };

// Reads `file` whole into `text` when it is a regular file of at most `cap` bytes. Anything else
// leaves `why` set: NotRegular (nothing was read), TooLarge (`text` holds the first `cap` bytes)
// or Failed (cannot be opened or read).
FileRead readRegularFile(const std::filesystem::path& file, std::size_t cap, std::string& text,
                         std::string& why);

}  // namespace engine
