#pragma once
// Defines a property setter that assigns and signals only when the value
// differs, the rule every data class here follows.
#define ZARVO_PROPERTY_SETTER(Class, Type, Setter, member, signal)                                                     \
    void Class::Setter(const Type& value)                                                                              \
    {                                                                                                                  \
        if (member == value)                                                                                           \
            return;                                                                                                    \
        member = value;                                                                                                \
        emit signal();                                                                                                 \
    }
