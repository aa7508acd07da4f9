// For tests that start the programs: machine registry values as they were, put back (or removed again) when freed,
// since a child process reads the machine's registry of the Wine prefix (the one ./run demo uses too).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "rtl/Registry.h"

class TSavedMachineValues {
public:
    // Each pair: a key below HKEY_LOCAL_MACHINE and a value's name.
    explicit TSavedMachineValues(std::vector<std::pair<std::string, std::string>> values)
    {
        for (auto& [key, name] : values) saved_.push_back({key, name, Read(key, name)});
    }
    ~TSavedMachineValues()
    {
        for (const TSaved& value : saved_) {
            TRegistry registry;
            registry.SetRootKey(HKEY_LOCAL_MACHINE);
            if (!registry.OpenKey(value.Key, value.Value.has_value())) continue;
            if (value.Value)
                registry.WriteString(value.Name, *value.Value);
            else
                registry.DeleteValue(value.Name);
        }
    }
    TSavedMachineValues(const TSavedMachineValues&) = delete;
    TSavedMachineValues& operator=(const TSavedMachineValues&) = delete;

    static void Write(const std::string& key, const std::string& name, const std::string& value)
    {
        TRegistry registry;
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(registry.OpenKey(key, true));
        registry.WriteString(name, value);
    }

private:
    struct TSaved {
        std::string Key, Name;
        std::optional<std::string> Value;
    };
    static std::optional<std::string> Read(const std::string& key, const std::string& name)
    {
        TRegistry registry;
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        if (!registry.OpenKeyReadOnly(key) || !registry.ValueExists(name)) return std::nullopt;
        return registry.ReadString(name);
    }
    std::vector<TSaved> saved_;
};
