/*
 * Ties one reentrant library context to one object and has the context's error messages delivered
 * to that object.
 */
#include "gis/GeosContext.h"

namespace navorel {

GeosContext::GeosContext() : handle_(GEOS_init_r()) {
    GEOSContext_setErrorMessageHandler_r(handle_, &GeosContext::KeepMessage, this);
}

GeosContext::~GeosContext() { GEOS_finish_r(handle_); }

void GeosContext::KeepMessage(const char *message, void *context) {
    static_cast<GeosContext *>(context)->message_ = message != nullptr ? message : "";
}

} // namespace navorel
