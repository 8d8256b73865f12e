/*
 * Passes the bytes Qt writes on to a WholeFile, counts them to hold the stream to its
 * front-to-back order, and closes the device before the file is committed, finished or abandoned.
 */
#include "plot/WholeFileDevice.h"

#include <string_view>

namespace navorel {

WholeFileDevice::WholeFileDevice(const std::string &path, WholeFile::Durability durability)
    : file_(path, durability) {
    if (!file_.Failed())
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool WholeFileDevice::Commit() {
    if (isOpen())
        close();
    return file_.Commit();
}

bool WholeFileDevice::Finish() {
    if (isOpen())
        close();
    return file_.Finish();
}

void WholeFileDevice::Abandon() {
    if (isOpen())
        close();
    file_.Abandon();
}

qint64 WholeFileDevice::readData(char *, qint64) { return -1; }

qint64 WholeFileDevice::writeData(const char *data, qint64 size) {
    if (!file_.Write(std::string_view(data, static_cast<std::size_t>(size))))
        return -1;
    written_ += size;
    return size;
}

// After 10 bytes, seek(10) goes on to QIODevice and seek(0) is refused.
bool WholeFileDevice::seek(qint64 pos) { return pos == written_ && QIODevice::seek(pos); }

} // namespace navorel
