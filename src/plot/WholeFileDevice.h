#pragma once
// A Qt output device over a file written whole or not at all (io/WholeFile.h): the
// picture and report writers draw into it as into any file, and the file takes its name
// only when every byte reached it.

#include "io/WholeFile.h"

#include <QIODevice>

#include <string>

namespace navorel {

class WholeFileDevice : public QIODevice {
  public:
    // Opened for writing when the temporary could be made; otherwise isOpen() is false
    // and Error() says why.
    WholeFileDevice(const std::string &path, WholeFile::Durability durability);

    // Puts the file in place. Returns false, with Error() naming the file and the reason,
    // when any write, the flush, the close or the rename failed; the target is then as it
    // was before.
    bool Commit();
    // Finishes the file without putting it in place yet (WholeFile::Finish).
    bool Finish();
    // Gives the file up: nothing reaches the target.
    void Abandon();
    const std::string &Error() const { return file_.Error(); }

  protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

  public:
    // The writers write front to back; a seek elsewhere would reorder the bytes.
    bool seek(qint64 pos) override;

  private:
    WholeFile file_;
    qint64 written_ = 0;
};

} // namespace navorel
