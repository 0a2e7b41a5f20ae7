// fbx_compare <path.fbx | folder>...: our FBX reader against Assimp. A folder means every
// *.fbx in it (files named bad_* are left out: they are broken on purpose). Exit status 0 when
// everything compared agrees; 1 when something differs, a path is missing, a folder holds no
// FBX file or nothing could be compared at all (so a test cannot pass on files that are gone).
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "FbxComparison.h"

namespace {

std::vector<std::string> fbxFilesIn(const std::string& folder) {
	std::vector<std::string> out;
	if (DIR* d = opendir(folder.c_str())) {
		while (dirent* e = readdir(d)) {
			const std::string name = e->d_name;
			if (name.size() > 4 && name.compare(name.size() - 4, 4, ".fbx") == 0 && name.rfind("bad_", 0) != 0)
				out.push_back(folder + "/" + name);
		}
		closedir(d);
	}
	std::sort(out.begin(), out.end());
	return out;
}

} // namespace

int main(int argc, char** argv) {
	if (argc < 2) {
		std::cerr << "usage: fbx_compare <path.fbx | folder>...\n";
		return 2;
	}
	std::vector<std::string> files;
	bool missing = false;
	for (int i = 1; i < argc; ++i) {
		struct stat st {};
		if (stat(argv[i], &st) != 0) {
			std::cout << "fbx_compare: " << argv[i] << ": no such file or folder\n";
			missing = true;
		} else if (S_ISDIR(st.st_mode)) {
			const auto found = fbxFilesIn(argv[i]);
			if (found.empty()) {
				std::cout << "fbx_compare: no FBX files in " << argv[i] << "\n";
				missing = true;
			}
			files.insert(files.end(), found.begin(), found.end());
		} else {
			files.push_back(argv[i]);
		}
	}
	int differ = 0, compared = 0;
	for (const std::string& f : files) {
		FbxComparison c(f, std::cout);
		const FbxComparison::Result r = c.run();
		if (r != FbxComparison::Result::NotCompared) ++compared;
		if (r == FbxComparison::Result::Differ) ++differ;
	}
	std::cout << "fbx_compare: " << files.size() << " file(s), " << compared << " compared, " << differ
	          << " with differences\n";
	if (compared == 0) std::cout << "fbx_compare: nothing was compared\n";
	return differ == 0 && compared > 0 && !missing ? 0 : 1;
}
