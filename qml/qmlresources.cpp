// The resource bundle of the Qt Quick files lives in this library; this unit
// only gives the library an object file of its own.
namespace zarvo_qml {
int resourcesLinked = 1;
}
