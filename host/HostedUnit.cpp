/*
 * Opens an audio plug-in unit, from a module on disk or from entry points linked into the program,
 * and forwards a host's calls to it. Open turns a bundle folder into its module's path, loads that
 * file and registers the entry point of the asked route; OpenLinked goes straight to the
 * registration. Both end in OpenFrom, which makes the instance. Registrations sit in one
 * process-wide map, so a later open by the same path and route reuses the first. The other methods
 * mostly pass their arguments on to the instance, which the destructor closes by the route that
 * opened it.
 */
#include "HostedUnit.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <mutex>

#include "CFBundle.h"
#include "CFURL.h"
#include "PrintablePath.h"

namespace host
{

namespace
{
// What a module offers, found once per process: modules stay loaded, as in a workstation.
struct LoadedModule
{
  AudioComponent mComponent = nullptr;  // the factory, registered
  Component mEntryComponent = nullptr;  // the older entry point, registered
};

std::mutex gModulesLock;
// Keyed by the path from ModulePathOf, or by "linked:" and a name. Pointers to the records outlive
// the lock, which std::map allows: an insertion moves no existing element, and nothing here erases
// one.
std::map<std::string, LoadedModule> gModules;

// Registers a module's entry points under its name, once per process and route.
bool RegisterEntryPoints(LoadedModule& module, const std::string& name,
                         AudioComponentFactoryFunction factory, ComponentRoutineUPP entry,
                         EntryRoute route, std::string& error)
{
  // Each route fills its own field, so a module opened by both routes is registered once for each.
  // With the handle already there neither branch runs, and the check below passes.
  if (route == EntryRoute::kFactory && !module.mComponent)
  {
    const AudioComponentDescription any = {};
    CFStringRef cfName = CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8);
    module.mComponent = AudioComponentRegister(&any, cfName, 0, factory);
    // CFRelease must not be given null, which is what a failed string creation returns.
    if (cfName)
      CFRelease(cfName);
  }
  else if (route == EntryRoute::kComponent && !module.mEntryComponent)
  {
    ComponentDescription any = {};
    module.mEntryComponent = RegisterComponent(&any, entry, 0, nullptr, nullptr, nullptr);
  }
  if (route == EntryRoute::kFactory ? !module.mComponent : !module.mEntryComponent)
  {
    error = "cannot register the plug-in module " + files::PrintablePath(name);
    return false;
  }
  return true;
}

// The loader's reason without the path it starts with ("PATH: reason"), which the message names
// already; the module's own missing library or symbol stays named.
std::string LoaderReason(const char* text, const std::string& path)
{
  if (!text)
    return "unknown error";
  const std::string reason = text;
  const std::string prefix = path + ": ";
  // With path "./q.so", "./q.so: undefined symbol: f" becomes "undefined symbol: f"; a reason that
  // starts otherwise, say with the name of a missing library, is kept whole.
  return reason.compare(0, prefix.size(), prefix) == 0 ? reason.substr(prefix.size()) : reason;
}

bool LoadModule(const std::string& path, EntryRoute route, LoadedModule*& out, std::string& error)
{
  // Held through the load and the registration, so two threads opening one path cannot both
  // register it.
  std::lock_guard<std::mutex> lock(gModulesLock);
  // A new path gets an empty record here. If the load then fails, the record stays with null
  // handles and the next open tries again.
  LoadedModule& module = gModules[path];
  out = &module;
  if ((route == EntryRoute::kFactory && module.mComponent) ||
      (route == EntryRoute::kComponent && module.mEntryComponent))
    return true;

  // The loader searches the system's library folders for a name without a slash; the user named
  // the file in the current folder.
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  // RTLD_NOW makes a missing function fail here, with a message, and not later in the middle of a
  // call. RTLD_LOCAL keeps the module's symbols from resolving those of modules loaded after it.
  // The handle is never closed, as the registered function pointers lead into the module.
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle)
  {
    // The loader names the file as dlopen was given it, so the prefix to strip is file, with any
    // "./", and not path.
    error = "cannot load plug-in module " + files::PrintablePath(path) + ": " +
            files::PrintablePath(LoaderReason(dlerror(), file));
    return false;
  }
  const std::string name = ModuleNameOf(path);
  const std::string symbol = name + (route == EntryRoute::kFactory ? "_Factory" : "_Entry");
  void* function = dlsym(handle, symbol.c_str());
  if (!function)
  {
    error = "plug-in module " + files::PrintablePath(path) + " exports no " +
            files::PrintablePath(symbol);
    return false;
  }
  // One address is cast to both types; RegisterEntryPoints uses only the one that route selects.
  return RegisterEntryPoints(module, name,
                             reinterpret_cast<AudioComponentFactoryFunction>(function),
                             reinterpret_cast<ComponentRoutineUPP>(function), route, error);
}

}  // namespace

std::string ModulePathOf(const std::string& path)
{
  std::error_code error;
  // With an error code, a path that does not exist counts as no folder and does not throw. It
  // comes back unchanged, and dlopen reports the failure.
  if (!std::filesystem::is_directory(path, error))
    return path;
  std::string executable;
  CFURLRef folder =
      CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                              static_cast<CFIndex>(path.size()), true);
  if (CFBundleRef bundle = folder ? CFBundleCreate(nullptr, folder) : nullptr)
  {
    if (CFURLRef url = CFBundleCopyExecutableURL(bundle))
    {
      UInt8 text[4096];
      // A path too long for the buffer makes the call fail; executable stays empty and the name
      // built from the bundle's own is used.
      if (CFURLGetFileSystemRepresentation(url, true, text, sizeof(text)))
        executable = reinterpret_cast<const char*>(text);
      CFRelease(url);
    }
  }
  if (folder)
    CFRelease(folder);
  if (!executable.empty())
    return executable;
  // A bundle whose Info.plist names no executable holds a module named after the bundle.
  const std::filesystem::path bundle = std::filesystem::path(path).lexically_normal();
  // "Synth.component/" has no filename after its trailing slash, so the name comes from the parent
  // path. The stem drops the extension: Synth.component/Contents/MacOS/Synth.
  const std::filesystem::path name =
      bundle.has_filename() ? bundle.filename() : bundle.parent_path().filename();
  return (bundle / "Contents" / "MacOS" / name.stem()).string();
}

std::string ModuleNameOf(const std::string& modulePath)
{
  const size_t slash = modulePath.rfind('/');
  std::string name = slash == std::string::npos ? modulePath : modulePath.substr(slash + 1);
  // Cuts at the first dot, so "lib/Synth.1.so" gives "Synth".
  const size_t dot = name.find('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::unique_ptr<HostedUnit> HostedUnit::Open(const std::string& modulePath, EntryRoute route,
                                             std::string& error)
{
  const std::string path = ModulePathOf(modulePath);
  // The path differs only when a bundle folder was given; a plain file goes to dlopen without this
  // check.
  if (path != modulePath && !std::filesystem::is_regular_file(path))
  {
    // The module's place in the bundle, so that the message names the bundle's path once.
    const std::filesystem::path inside =
        std::filesystem::path(path).lexically_normal().lexically_relative(
            std::filesystem::path(modulePath).lexically_normal());
    // The relative path is empty or starts with ".." when the module lies outside the bundle, and
    // the message then shows the full path. For /p/S.component it would otherwise show
    // Contents/MacOS/S.
    const bool within = !inside.empty() && *inside.begin() != "..";
    error = "plug-in bundle " + files::PrintablePath(modulePath) + " holds no module (looked for " +
            files::PrintablePath(within ? inside.string() : path) + ")";
    return nullptr;
  }
  LoadedModule* module = nullptr;
  if (!LoadModule(path, route, module, error))
    return nullptr;
  return OpenFrom(module->mComponent, module->mEntryComponent, route, error);
}

std::unique_ptr<HostedUnit> HostedUnit::OpenLinked(const std::string& name,
                                                   AudioComponentFactoryFunction factory,
                                                   ComponentRoutineUPP entry, EntryRoute route,
                                                   std::string& error)
{
  LoadedModule* module = nullptr;
  {
    // The block ends the lock before OpenFrom, so the plug-in's own opening code does not run
    // under it.
    std::lock_guard<std::mutex> lock(gModulesLock);
    // The prefix keeps a linked "Synth" apart from a file Synth in the current folder. Once a name
    // is registered for a route, the pointers passed with it later are not used.
    module = &gModules["linked:" + name];
    if (!RegisterEntryPoints(*module, name, factory, entry, route, error))
      return nullptr;
  }
  return OpenFrom(module->mComponent, module->mEntryComponent, route, error);
}

std::unique_ptr<HostedUnit> HostedUnit::OpenFrom(AudioComponent component, Component entryComponent,
                                                 EntryRoute route, std::string& error)
{
  AudioComponentInstance instance = nullptr;
  const OSStatus status = route == EntryRoute::kFactory
                              ? AudioComponentInstanceNew(component, &instance)
                              : OpenAComponent(entryComponent, &instance);
  // Success without an instance is refused as well; the message then gives status 0.
  if (status != noErr || !instance)
  {
    error = "the plug-in refused to open (status " + std::to_string(status) + ")";
    return nullptr;
  }
  std::unique_ptr<HostedUnit> unit(new HostedUnit());
  unit->mInstance = instance;
  // The destructor needs the route, as the instance has the same type by either one.
  unit->mRoute = route;
  return unit;
}

HostedUnit::~HostedUnit()
{
  if (!mInstance)
    return;
  if (mRoute == EntryRoute::kFactory)
    AudioComponentInstanceDispose(mInstance);
  else
    CloseComponent(mInstance);
}

OSStatus HostedUnit::Configure(double sampleRate, UInt32 maxFrames, UInt32 outputChannels)
{
  // Any nonzero status ends the sequence, leaving the settings already made in place. Call this
  // before Initialize: an initialized Audio Unit commonly refuses a new stream format or frame
  // maximum.
  if (OSStatus status =
          Set<Float64>(kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, sampleRate))
    return status;
  const AudioStreamBasicDescription format = FloatStreamFormat(sampleRate, outputChannels);
  if (OSStatus status = Set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, format))
    return status;
  return Set<UInt32>(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0,
                     maxFrames);
}

OSStatus HostedUnit::Initialize() { return AudioUnitInitialize(mInstance); }
OSStatus HostedUnit::Uninitialize() { return AudioUnitUninitialize(mInstance); }
OSStatus HostedUnit::Reset() { return AudioUnitReset(mInstance, kAudioUnitScope_Global, 0); }

OSStatus HostedUnit::GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope,
                                     AudioUnitElement element, UInt32* size, Boolean* writable)
{
  return AudioUnitGetPropertyInfo(mInstance, id, scope, element, size, writable);
}

OSStatus HostedUnit::GetProperty(AudioUnitPropertyID id, AudioUnitScope scope,
                                 AudioUnitElement element, void* data, UInt32* size)
{
  return AudioUnitGetProperty(mInstance, id, scope, element, data, size);
}

OSStatus HostedUnit::SetProperty(AudioUnitPropertyID id, AudioUnitScope scope,
                                 AudioUnitElement element, const void* data, UInt32 size)
{
  return AudioUnitSetProperty(mInstance, id, scope, element, data, size);
}

OSStatus HostedUnit::GetParameter(AudioUnitParameterID id, AudioUnitParameterValue* value)
{
  return AudioUnitGetParameter(mInstance, id, kAudioUnitScope_Global, 0, value);
}

OSStatus HostedUnit::SetParameter(AudioUnitParameterID id, AudioUnitParameterValue value)
{
  // The last argument is the offset in frames into the next render; ScheduleParameters can place a
  // change later within the buffer.
  return AudioUnitSetParameter(mInstance, id, kAudioUnitScope_Global, 0, value, 0);
}

OSStatus HostedUnit::ScheduleParameters(const AudioUnitParameterEvent* events, UInt32 count)
{
  return AudioUnitScheduleParameters(mInstance, events, count);
}

OSStatus HostedUnit::Render(AudioUnitRenderActionFlags* flags, const AudioTimeStamp* timeStamp,
                            UInt32 bus, UInt32 frames, AudioBufferList* buffers)
{
  // The buffers must match the format set by Configure: for stereo and 512 frames, two buffers of
  // 512 * 4 = 2048 bytes.
  return AudioUnitRender(mInstance, flags, timeStamp, bus, frames, buffers);
}

OSStatus HostedUnit::MIDIEvent(UInt32 status, UInt32 data1, UInt32 data2, UInt32 offset)
{
  return MusicDeviceMIDIEvent(mInstance, status, data1, data2, offset);
}

OSStatus HostedUnit::SysEx(const UInt8* data, UInt32 length)
{
  return MusicDeviceSysEx(mInstance, data, length);
}

OSStatus HostedUnit::AddPropertyListener(AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc,
                                         void* refCon)
{
  return AudioUnitAddPropertyListener(mInstance, id, proc, refCon);
}

OSStatus HostedUnit::RemovePropertyListenerWithUserData(AudioUnitPropertyID id,
                                                        AudioUnitPropertyListenerProc proc,
                                                        void* refCon)
{
  // Takes away only the listener added with this same pair of proc and refCon; the same proc with
  // another refCon stays.
  return AudioUnitRemovePropertyListenerWithUserData(mInstance, id, proc, refCon);
}

OSStatus HostedUnit::AddRenderNotify(AURenderCallback proc, void* refCon)
{
  return AudioUnitAddRenderNotify(mInstance, proc, refCon);
}

OSStatus HostedUnit::RemoveRenderNotify(AURenderCallback proc, void* refCon)
{
  return AudioUnitRemoveRenderNotify(mInstance, proc, refCon);
}

AudioStreamBasicDescription FloatStreamFormat(double sampleRate, UInt32 channels)
{
  AudioStreamBasicDescription format = {};
  format.mSampleRate = sampleRate;
  format.mFormatID = kAudioFormatLinearPCM;
  format.mFormatFlags =
      kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved;
  // In non-interleaved data the sizes describe one channel: 32 bits are 4 bytes a frame, and a
  // packet is one frame, whatever channels is. A stereo value of 8 would describe interleaved
  // samples.
  format.mBytesPerPacket = 4;
  format.mFramesPerPacket = 1;
  format.mBytesPerFrame = 4;
  format.mChannelsPerFrame = channels;
  format.mBitsPerChannel = 32;
  return format;
}

}  // namespace host
