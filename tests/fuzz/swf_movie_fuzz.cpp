// Movies come from packaged projects and from files a movie names: the SWF
// reader, the script decoder and the action reader must cope with any bytes.
#include "flashhost/swf/ActionReader.h"
#include "flashhost/swf/MovieScript.h"
#include "flashhost/swf/SwfHeader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    (void)lyr::swf::readSwfHeader(bytes);
    if (auto movie = lyr::swf::SwfMovie::read(bytes))
        (void)lyr::swf::findMovieScript(*movie);
    (void)lyr::swf::decodeMovieScript(bytes);
    (void)lyr::swf::checkActions(bytes);
    (void)lyr::swf::leadingConstantPool(bytes);
    return 0;
}
