#pragma once
// A context of the geometry library's reentrant interface that keeps its last error
// message, and an owning handle for one of its geometries.

#include <geos_c.h>

#include <string>

namespace navorel {

class GeosContext {
  public:
    GeosContext();
    ~GeosContext();
    GeosContext(const GeosContext &) = delete;
    GeosContext &operator=(const GeosContext &) = delete;

    GEOSContextHandle_t Handle() const { return handle_; }
    // The message of the last error the library reported ("" when none).
    const std::string &Message() const { return message_; }

  private:
    static void KeepMessage(const char *message, void *context);

    GEOSContextHandle_t handle_;
    std::string message_;
};

// Destroys its geometry with the context that made it.
class GeosGeometry {
  public:
    GeosGeometry(GeosContext &geos, GEOSGeometry *geometry) : geos_(&geos), geometry_(geometry) {}
    ~GeosGeometry() { reset(); }
    GeosGeometry(GeosGeometry &&other) noexcept : geos_(other.geos_), geometry_(other.release()) {}
    GeosGeometry &operator=(GeosGeometry &&other) noexcept {
        if (this != &other) {
            reset();
            geos_ = other.geos_;
            geometry_ = other.release();
        }
        return *this;
    }

    GEOSGeometry *get() const { return geometry_; }
    explicit operator bool() const { return geometry_ != nullptr; }
    GEOSGeometry *release() {
        GEOSGeometry *g = geometry_;
        geometry_ = nullptr;
        return g;
    }
    void reset() {
        if (geometry_ != nullptr)
            GEOSGeom_destroy_r(geos_->Handle(), geometry_);
        geometry_ = nullptr;
    }

  private:
    GeosContext *geos_;
    GEOSGeometry *geometry_;
};

} // namespace navorel
