#pragma once

#include <string>

namespace rb::framework {

// What the object-pool component needs of every pool, whatever it holds.
class ObjectPoolBase {
public:
    explicit ObjectPoolBase(std::string name) : m_Name(std::move(name)) {}
    virtual ~ObjectPoolBase() = default;
    const std::string& Name() const { return m_Name; }
    virtual int Count() const = 0;
    virtual int CanReleaseCount() const = 0;
    // Drops every object that is not spawned; answers how many went.
    virtual int ReleaseAllUnused() = 0;
    // Drops unused objects idle for longer than the expire time (seconds of real time).
    virtual void Update(float realElapseSeconds) = 0;

private:
    std::string m_Name;
};

} // namespace rb::framework
